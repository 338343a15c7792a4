#include "app/AppEditorHost.h"

#include "app/VelmarWeiKeApp.h"
#include "board/camera/LumbrixWnd.h"
#include "editor/AdvanceEditWnd.h"
#include "editor/EditorSkin.h"
#include "editor/export/EditJobService.h"
#include "library/VideoEditWnd.h"
#include "mainwnd/MainFrame.h"
#include "media/Tramino.h"
#include "record/RecordController.h"

namespace {

CMainFrame* Frame() {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  return app ? app->GetMainFrame() : nullptr;
}

// The editor's preview: a view of its own whose picture plays the timeline or one file.
class LumbrixPreview : public EditorPreview {
 public:
  explicit LumbrixPreview(CWnd* editor) : m_view(editor) {}
  ~LumbrixPreview() override {
    m_view.m_picture.Close(FALSE);
    if (m_view.m_hWnd) m_view.DestroyWindow();
  }

  bool Create(CWnd* parent, UINT id) {
    return m_view.Create(parent, id, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP) != FALSE;
  }

  CWnd* Window() override { return &m_view; }
  bool IsOpen() override { return m_view.m_picture.IsLive() != FALSE; }
  bool HoldsTimeline() override { return IsOpen() && m_view.m_picture.GetSource().empty(); }
  bool IsPaused() override { return m_view.m_picture.IsPaused() != FALSE; }
  bool HasEngine() override { return m_view.m_picture.HasInstance() != FALSE; }
  bool OpenTimeline(int startMs, bool withAudio) override {
    return m_view.m_picture.OpenComposition(&m_view, startMs, withAudio ? TRUE : FALSE) != FALSE;
  }
  void Resume(int seekMs) override { m_view.m_picture.Pause(FALSE, FALSE, seekMs); }
  void PauseEngine() override { m_view.m_picture.Pause(FALSE, TRUE, -1); }
  void StopEngine() override {
    CCameraPicture& picture = m_view.m_picture;
    if (void* player = picture.GetPlayer()) Tramino_Stop(player, 0);
    if (picture.IsLive()) picture.Close(TRUE);
  }
  void Close() override { m_view.m_picture.Close(TRUE); }
  void SeekTo(int ms) override { m_view.m_picture.SeekTo(ms); }
  bool ReadTimes(int& position, int& total) override {
    void* player = m_view.m_picture.GetPlayer();
    if (!player || !IsOpen()) return false;
    int32_t p = 0;
    int32_t t = 0;
    if (Tramino_GetCsTotalTimes(player, &t) != 0 || Tramino_GetCurPosTime(player, &p) != 0) return false;
    position = p;
    total = t;
    return true;
  }
  void OpenFile(const std::string& path) override { m_view.OpenFile(path); }

 private:
  CLumbrixWnd m_view;
};

}  // namespace

void CAppEditorHost::ShowError(const std::string& text) {
  if (CVelmarWeiKeApp* app = GetVelmarWeiKeApp()) app->ShowError(text);
}

void CAppEditorHost::ShowInfo(const std::string& text) {
  if (CVelmarWeiKeApp* app = GetVelmarWeiKeApp()) app->ShowInfo(text);
}

int CAppEditorHost::ShowMessageBox(UINT type, const std::string& text) {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  return app ? app->ShowMessageBox(type, "%s", text.c_str()) : IDCANCEL;
}

int& CAppEditorHost::ModalCount() {
  static int none = 0;
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  return app ? app->ModalCount() : none;
}

std::string CAppEditorHost::ChooseMicrophone() { return GetRecordController().ChooseMicrophone(); }

void CAppEditorHost::LeaveEditingArea() {
  if (CMainFrame* frame = Frame()) frame->ShowVideoEditWnd(FALSE, FALSE);
}

void CAppEditorHost::ShowSimpleEditPage() {
  CMainFrame* frame = Frame();
  if (CVideoEditWnd* pages = frame ? frame->GetVideoEditWnd() : nullptr) pages->BringSimpleEditPage();
}

std::unique_ptr<EditorPreview> CAppEditorHost::CreatePreview(CWnd* parent, CWnd* editor, UINT id) {
  auto preview = std::make_unique<LumbrixPreview>(editor);
  if (!preview->Create(parent, id)) return nullptr;
  return preview;
}

void CAppEditorHost::Install() {
  SetEditorHost(this);
  InstallEditJobService();
  SetAdvancedEditPageFactory([]() -> std::unique_ptr<AdvancedEditPage> {
    if (CVelmarWeiKeApp* app = GetVelmarWeiKeApp()) SetEditorSkin(app->GetBoardSkin());
    return std::make_unique<CAdvanceEditWnd>();
  });
}
