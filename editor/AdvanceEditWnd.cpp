/*
 * Runs the advanced editor page by turning keys and panel requests into private window messages
 * and handing them on. PreTranslateMessage sees a key first and sends a message to the page
 * itself; WindowProc then calls the play, list or main panel. The saved mark of the timeline's
 * history ties project handling together: OnCreate, SaveProject and LoadProject set it, and
 * ConfirmDiscardChanges asks it before the page is left. The composer is given the track list in
 * OnCreate and loses it again in the destructor, before the panels go.
 */
#include "editor/AdvanceEditWnd.h"

#include "core/JsonFile.h"
#include "core/Log.h"
#include "editor/EditorHost.h"
#include "editor/EditorSkin.h"
#include "editor/ProjectFile.h"
#include "editor/compose/TimelineComposer.h"
#include "editor/TimelineDialogs.h"
#include "editor/timeline/AudioWaveSrv.h"
#include "platform/ui/input/KeyboardState.h"
#include "platform/ui/input/VirtualKeys.h"

namespace {

// The high bit tells that the key is down; the low bit holds the toggle state and is masked away.
bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

CAdvanceEditWnd::CAdvanceEditWnd()
    : ZBPanel(GetEditorSkin()), m_playPanel(this), m_listPanel(this), m_mainPanel(this) {
  // A service that is already registered is used as it is. m_waveService then stays null, and the
  // destructor leaves the registration alone.
  if (!GetAudioWaveSrv()) {
    m_waveService = std::make_unique<CAudioWaveSrv>();
    SetAudioWaveSrv(m_waveService.get());
  }
  SetTimelineHooks();
}

CAdvanceEditWnd::~CAdvanceEditWnd() {
  // The engine's threads read the tracks through the composer: they must not find this list
  // once it is going.
  if (TimelineComposer::GetTrackList() == &GetTimeline()) TimelineComposer::SetTrackList(nullptr);
  // Its threads report to the track list: they are joined while the list still exists.
  if (m_waveService) {
    // The registration goes first, so GetAudioWaveSrv cannot hand out a service that is being
    // destroyed.
    SetAudioWaveSrv(nullptr);
    m_waveService.reset();
  }
  // The window is destroyed while the panels are still whole, since members are destroyed after
  // this body has run.
  if (m_hWnd) DestroyWindow();
}

// The hooks live in the timeline, which is part of this page, so a captured this stays valid as
// long as they do. The three assignments come after InstallTimelineDialogs and therefore win over
// anything it put in the same places.
void CAdvanceEditWnd::SetTimelineHooks() {
  TimelineHooks& hooks = GetTimeline().GetHooks();
  InstallTimelineDialogs(hooks, &GetTimeline());
  hooks.findItem = [this](const std::string& path, TimelineItem& item) { return m_listPanel.FindItem(path, item); };
  hooks.showError = [](const std::string& text) {
    if (EditorHost* host = GetEditorHost()) host->ShowError(text);
  };
  hooks.confirm = [](const std::string& text) {
    EditorHost* host = GetEditorHost();
    // Without a host nobody can be asked, and the answer counts as no.
    return host && host->ShowMessageBox(MB_YESNO | MB_ICONQUESTION, text) == IDYES;
  };
}

BOOL CAdvanceEditWnd::Create(CWnd* parent, const RECT& rect, UINT id) {
  return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

bool CAdvanceEditWnd::CreatePage(CWnd* parent, UINT id) {
  if (!Create(parent, CRect(0, 0, 0, 0), id)) return false;
  // Create makes the window visible, so it is hidden again here; showing it later runs
  // OnShowWindow, which takes the focus.
  ShowWindow(SW_HIDE);
  return true;
}

// A return of -1 makes the window creation fail, and CreatePage then returns false.
int CAdvanceEditWnd::OnCreate(LPCREATESTRUCT cs) {
  if (ZBPanel::OnCreate(cs) == -1) return -1;
  if (!m_playPanel.Create(this, kPlayPanelId) || !m_listPanel.Create(this, kListPanelId) ||
      !m_mainPanel.Create(this, kMainPanelId)) {
    LogInfo("高级编辑：面板创建失败");
    return -1;
  }
  // The preview and the export build their compositions from this page's tracks.
  TimelineComposer::SetTrackList(&GetTimeline());
  // What the panels did to set themselves up is no change of the teacher's.
  GetTimeline().GetHistory().MarkSaved();
  return 0;
}

// The list keeps a width of 265 and the timeline a height of 310; the preview takes the rest. For
// 1000 x 700 the preview gets 731 x 380 at (0, 6), the list starts at x 735 and the timeline at y
// 390, which leaves gaps of 4. In a smaller page the sizes stop at zero instead of turning
// negative.
void CAdvanceEditWnd::OnSize(UINT type, int cx, int cy) {
  ZBPanel::OnSize(type, cx, cy);
  if (cx <= 0 || cy <= 0) return;
  if (m_playPanel.m_hWnd) m_playPanel.MoveWindow(0, 6, std::max(cx - 269, 0), std::max(cy - 320, 0), TRUE);
  if (m_listPanel.m_hWnd) m_listPanel.MoveWindow(cx - 265, 6, 265, std::max(cy - 320, 0), TRUE);
  if (m_mainPanel.m_hWnd) m_mainPanel.MoveWindow(0, cy - 310, cx, 310, TRUE);
  // A hidden page leaves the focus where it is.
  if (IsWindowVisible()) SetFocus();
}

void CAdvanceEditWnd::OnShowWindow(BOOL show, UINT status) {
  ZBPanel::OnShowWindow(show, status);
  if (!show) return;
  SetFocus();
  // Posted rather than sent, so OnPageShown runs after the show change has been handled.
  PostMessage(WM_PAGE_SHOWN, 0, 0);
}

// Places the play head again from its time, because its x has to fit the ruler as it is now. This
// happens when the video track holds a video or picture; the preview is repainted in either case.
void CAdvanceEditWnd::OnPageShown() {
  CLayer* video = GetTimeline().FindTrack(kLayerVideo, TRUE);
  if (video && video->HasVideoOrPicture()) {
    CLayerRulerBar& ruler = GetTimeline().GetRuler();
    ruler.MovePlayHead(ruler.XFromTime(ruler.GetPlayTime()), TRUE);
  }
  PostMessage(WM_REPAINT_PREVIEW, 0, 0);
}

// ---- keyboard ----

BOOL CAdvanceEditWnd::PreTranslateMessage(MSG* msg) {
  // Keys are taken here before the focused child gets them; returning TRUE swallows the key.
  if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP) return ZBPanel::PreTranslateMessage(msg);
  const int key = static_cast<int>(msg->wParam);
  const bool down = msg->message == WM_KEYDOWN;
  // Bit 30 of a key-down: the key was already down (an auto-repeat).
  const bool repeat = down && (msg->lParam & (1 << 30)) != 0;
  const bool ctrl = Held(VK_CONTROL);
  const bool shift = Held(VK_SHIFT);
  const bool alt = Held(VK_MENU);
  // The message is handled by WindowProc before this returns, and TRUE marks the key as used.
  auto send = [this](UINT message) {
    SendMessage(message, 0, 0);
    return TRUE;
  };
  if (down) {
    if (key == VK_SPACE) return send(WM_PLAY_PAUSE);
    if (ctrl && shift) {
      if (key == 'O') return send(WM_OPEN_PROJECT);
      if (key == 'S') {
        // Without this, an S armed earlier could still cut when it is let go after Ctrl and Shift.
        m_cutArmed = false;
        return send(WM_SAVE_PROJECT);
      }
      if (key == VK_ADD || key == VK_OEM_PLUS) return send(WM_ZOOM_IN);
      if (key == VK_SUBTRACT || key == VK_OEM_MINUS) return send(WM_ZOOM_OUT);
    }
    // Release-acting keys arm on their first press only, so that a held key acts once.
    if (key == 'S' && !repeat) m_cutArmed = !ctrl && !shift && !alt;
    if (key == 'Z' && !repeat) m_undoArmed = ctrl;
    if (key == 'Y' && !repeat) m_redoArmed = ctrl;
    // A press of S is swallowed with or without modifiers, while Z and Y are swallowed with Ctrl
    // and otherwise passed on as plain keys.
    if (key == 'S' || key == 'Z' || key == 'Y') {
      if (key == 'S' || ctrl) return TRUE;
    }
    return ZBPanel::PreTranslateMessage(msg);
  }
  switch (key) {
    // These keys act on release, so holding one down gives a single step or deletion.
    case VK_LEFT: return send(WM_STEP_BACK);
    case VK_RIGHT: return send(WM_STEP_FORWARD);
    case VK_DELETE:
    case VK_DECIMAL: return send(WM_DELETE);
    case 'S': {
      // The cut needs S pressed and let go on its own: not the end of Ctrl+Shift+S.
      const bool cut = m_cutArmed && !ctrl && !shift && !alt;
      m_cutArmed = false;
      if (cut) send(WM_CUT);
      return TRUE;
    }
    case 'Z':
      // Ctrl has to be down at the press and at the release of Z. If Ctrl goes up first, the undo
      // is dropped and the release passes on.
      if (m_undoArmed && ctrl) send(WM_UNDO);
      m_undoArmed = false;
      return ctrl ? TRUE : ZBPanel::PreTranslateMessage(msg);
    case 'Y':
      if (m_redoArmed && ctrl) send(WM_REDO);
      m_redoArmed = false;
      return ctrl ? TRUE : ZBPanel::PreTranslateMessage(msg);
    default: return ZBPanel::PreTranslateMessage(msg);
  }
}

LRESULT CAdvanceEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PLAY_PAUSE: m_playPanel.TogglePlay(); return 0;
    case WM_STEP_BACK: m_playPanel.StepBack(); return 0;
    case WM_STEP_FORWARD: m_playPanel.StepForward(); return 0;
    case WM_PAGE_SHOWN: OnPageShown(); return 0;
    case WM_REPAINT_PREVIEW:
      if (EditorPreview* preview = m_playPanel.GetPreview(); preview && preview->Window()) preview->Window()->Invalidate(FALSE);
      return 0;
    case WM_ZOOM_OUT:
      LogInfo("高级编辑：缩小(快捷键)");
      m_mainPanel.SetZoom(m_mainPanel.GetZoom() - 1);
      return 0;
    case WM_ZOOM_IN:
      LogInfo("高级编辑：放大(快捷键)");
      m_mainPanel.SetZoom(m_mainPanel.GetZoom() + 1);
      return 0;
    case WM_UNDO:
      LogInfo("高级编辑：撤销(快捷键)");
      GetTimeline().GetHistory().Undo();
      return 0;
    case WM_REDO:
      LogInfo("高级编辑：重做(快捷键)");
      GetTimeline().GetHistory().Redo();
      return 0;
    case WM_CUT:
      LogInfo("高级编辑：剪切(快捷键)");
      GetTimeline().CutSelected();
      return 0;
    case WM_DELETE:
      LogInfo("高级编辑：删除(快捷键)");
      LogInfo("高级编辑：删除(工具栏)");
      GetTimeline().DeleteSelected();
      return 0;
    case WM_ADD_MATERIAL:
      SetFocus();
      // wParam carries a plain pointer to a zero-terminated path, so the sender must keep the
      // string alive until this is done. A null pointer just moves the focus.
      if (wParam) GetTimeline().AddMaterialByPath(reinterpret_cast<const char*>(wParam));
      return 0;
    case WM_SOUND_CHANGED: ReloadPreview(); return 0;
    case WM_OPEN_PROJECT: m_mainPanel.OnImportProject(); return 0;
    case WM_SAVE_PROJECT: m_mainPanel.OnSaveProject(); return 0;
    default: return ZBPanel::WindowProc(message, wParam, lParam);
  }
}

// ---- project ----

bool CAdvanceEditWnd::SaveProject(const std::filesystem::path& path) {
  // Built in place: a copy of a large project's tree costs as much as building it.
  Json::Value root(Json::objectValue);
  // The keys "materias" and "sources" are the ones LoadProject reads; a change here has to be made
  // there too.
  Json::Value& timeline = root["materias"] = Json::Value(Json::objectValue);
  GetTimeline().SaveTracks(timeline);
  Json::Value& bin = root["sources"] = Json::Value(Json::objectValue);
  m_listPanel.GetBin().SaveToJson(bin);
  if (m_projectWriter.Write(path, root) == FALSE) return false;
  // Marked after a successful write, so a failed save still counts as unsaved and
  // ConfirmDiscardChanges keeps the page.
  GetTimeline().GetHistory().MarkSaved();
  return true;
}

bool CAdvanceEditWnd::LoadProject(const std::filesystem::path& path) {
  Json::Value root;
  std::string fault;
  // The file is read in full before anything is replaced, so a project that cannot be read leaves
  // the timeline and the bin as they were.
  if (!ReadProjectFile(path, root, fault)) {
    LogInfo("高级编辑：工程 %s 未打开：%s", path.string().c_str(), fault.c_str());
    return false;
  }
  GetTimeline().LoadTracks(root["materias"]);
  m_listPanel.GetBin().LoadFromJson(root["sources"]);
  // Set after both loads, so that the opened project becomes the state later changes are compared
  // with.
  GetTimeline().GetHistory().MarkSaved();
  return true;
}

bool CAdvanceEditWnd::HasUnsavedChanges() { return GetTimeline().GetHistory().IsChangedSinceSaved(); }

bool CAdvanceEditWnd::ConfirmDiscardChanges() {
  if (!HasUnsavedChanges()) return true;
  EditorHost* host = GetEditorHost();
  // With no host to ask, the caller may go on.
  if (!host) return true;
  LogInfo("高级编辑：时间线有未保存的修改");
  switch (host->ShowMessageBox(MB_YESNOCANCEL | MB_ICONQUESTION, EditorSkinText("str_msg_unsaved_project"))) {
    case IDYES:
      // A save the teacher cancelled or that failed keeps the page: nothing is lost either way.
      m_mainPanel.OnSaveProject();
      // The history gives the result of the save: SaveProject clears the unsaved state once the
      // file is written.
      return !HasUnsavedChanges();
    case IDNO:
      LogInfo("                    不保存");
      return true;
    default:
      return false;
  }
}

// ---- AdvancedEditPage ----

void CAdvanceEditWnd::ImportFiles(const std::vector<std::string>& paths) { m_listPanel.ImportFiles(paths); }

void CAdvanceEditWnd::ExitToCameraMode() {
  if (m_listPanel.m_hWnd) m_listPanel.OnBackToCamera();
}

void CAdvanceEditWnd::ExitToSimpleEdit() {
  if (m_listPanel.m_hWnd) m_listPanel.OnBackToSimpleEdit();
}

// ---- EditorPage ----

bool CAdvanceEditWnd::IsPreviewPlaying() { return m_playPanel.IsPlaying(); }

void CAdvanceEditWnd::PausePreview() { m_playPanel.Pause(); }

void CAdvanceEditWnd::PlayFromPlayHead() { m_playPanel.Play(true); }

// Moves the preview to a time in milliseconds. An engine that already holds the timeline just
// seeks; one that is closed or holds a single file is opened on the timeline, provided there is a
// video or picture to show.
void CAdvanceEditWnd::SeekPreview(int ms) {
  EditorPreview* preview = m_playPanel.GetPreview();
  if (!preview) return;
  if (preview->IsOpen() && preview->HoldsTimeline()) {
    preview->SeekTo(ms);
    return;
  }
  CLayer* video = GetTimeline().FindTrack(kLayerVideo, TRUE);
  if (!video || !video->HasVideoOrPicture()) return;
  if (preview->OpenTimeline(ms, true)) {
    // Paused right after opening and shown as stopped, so a seek does not start playback.
    preview->PauseEngine();
    m_playPanel.SetPlayState(true);
  }
}

// Builds the running preview again after a change. A stopped or paused one is left alone.
void CAdvanceEditWnd::ReloadPreview() {
  EditorPreview* preview = m_playPanel.GetPreview();
  if (!preview || !preview->IsOpen() || !m_playPanel.IsPlaying()) return;
  // Close comes before Play so that the timeline has to be opened anew; the stopped state in
  // between matches the closed engine.
  preview->Close();
  m_playPanel.SetPlayState(true);
  m_playPanel.Play(true);
}

void CAdvanceEditWnd::EndVoiceOver() { GetTimeline().EndDubbing(); }
