/*
 * Lets the user edit quality, frame rate and resolution while showing the file size they lead to.
 * The recorder's bit rate is the shared state: the constructor and SetQuality write it, and
 * UpdateEstimate computes the size from it, so it must be written before the estimate is
 * refreshed. Slider moves and the defaults caption arrive in OnNotify and end in SetQuality; list
 * changes arrive in OnCommand. OnOK passes on the frame rate and stores the settings, while
 * OnCancel puts back the quality and bit rate saved by the constructor.
 */
#include "record/DlgRecordSet.h"

#include <cstdio>
#include <string>

#include "core/DialogTemplateIds.h"
#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "skin/frame/DialogOutline.h"
#include "record/RecordController.h"
#include "record/RecordWndHost.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr const char* kProgress = "slider1_1";
constexpr const char* kThumb = "thumb_1";
constexpr int kFrameRates[] = {10, 15, 20, 25, 30};
constexpr int kDefaultQuality = 35;
// The anchor of the caption that puts the defaults back ("selpath").
constexpr UINT kDefaultsAnchor = 7;

// Registered at the first use only; later dialogs find it by its id. The template holds no
// controls, since OnInitDialog creates them.
UINT RegisterSettingsTemplate() {
  constexpr UINT kTemplate = DialogTemplateId(kTemplatesOfRecordSettings, CDlgRecordSet::IDD);
  if (!FindDialogTemplate(kTemplate)) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CLIPCHILDREN | DS_MODALFRAME;
    t.rect = {0, 0, 400, 400};
    RegisterDialogTemplate(kTemplate, std::move(t));
  }
  return kTemplate;
}

std::string ChoiceText(CDlgRecordSet::Choice choice) {
  switch (choice) {
    case CDlgRecordSet::kFitScreen: return RecordSkinText("str_screen_adjust");
    case CDlgRecordSet::k480p: return "480p (720*480)";
    case CDlgRecordSet::k720p: return "720p (1280*720)";
    case CDlgRecordSet::k1080p: return "1080p (1920*1080)";
    case CDlgRecordSet::kCustom: return RecordSkinText("str_custom_rgn_adjust");
  }
  return {};
}

}  // namespace

// The panels' 342 px come off first, so 720p needs a screen 1622 px wide and 1080p one of 2262 px.
// A 1920 px screen leaves 1578 and offers fit, 480p, 720p and custom. An entry's index is
// therefore not its Choice code: custom is entry 3 there, but its code is 4.
std::vector<CDlgRecordSet::Choice> CDlgRecordSet::OfferedChoices(int screenWidth) {
  std::vector<Choice> choices{kFitScreen, k480p};
  if (screenWidth - kPanelsWidth >= 1280) choices.push_back(k720p);
  if (screenWidth - kPanelsWidth >= 1920) choices.push_back(k1080p);
  choices.push_back(kCustom);
  return choices;
}

int CDlgRecordSet::EntryForStored(int stored, int screenWidth) {
  // QINGXI_INDEX counts 480p, 720p, 1080p, fit, custom; the list starts with fit.
  Choice wanted = kFitScreen;
  switch (stored) {
    case 0: wanted = k480p; break;
    case 1: wanted = k720p; break;
    case 2: wanted = k1080p; break;
    case 4: wanted = kCustom; break;
    default: wanted = kFitScreen; break;
  }
  // The search goes through the offered list because positions shift with the screen width. On a
  // 1920 px screen a stored 4 (custom) gives entry 3, and a stored 2 (1080p) is not found and
  // gives entry 0, fit to screen.
  const std::vector<Choice> offered = OfferedChoices(screenWidth);
  for (std::size_t i = 0; i < offered.size(); ++i) {
    if (offered[i] == wanted) return static_cast<int>(i);
  }
  return 0;
}

int CDlgRecordSet::FrameRateOfEntry(int entry) {
  // Also takes the -1 that a list without a selection, or without a window, stands for.
  if (entry < 0 || entry >= 5) return 25;
  return kFrameRates[entry];
}

int CDlgRecordSet::EntryForFrameRate(int frameRate) {
  for (int i = 0; i < 5; ++i) {
    if (kFrameRates[i] == frameRate) return i;
  }
  // Entry 3 is 25 fps, so a rate such as 24 is shown as 25.
  return 3;
}

double CDlgRecordSet::MegabytesPerMinute(int bitrateAt25, int frameRate) {
  // The factor 0.125 turns bits into bytes, 1024 turns kilobytes into megabytes, and 60 makes it a
  // minute; the result scales with the frame rate against 25. A bit rate of 864 gives 1024 * 0.125
  // / 1024 * 60 = 7.5 at 25 fps and 3 at 10 fps.
  return (bitrateAt25 + 160) * 0.125 / 1024 * 60 * frameRate / 25;
}

std::string CDlgRecordSet::MinuteText(double megabytesPerMinute) {
  char text[32];
  // Adding 0.5 before the cast rounds to the nearest whole number: 7.5 is shown as 8.
  std::snprintf(text, sizeof text, "  %d  M", static_cast<int>(megabytesPerMinute + 0.5));
  return text;
}

std::string CDlgRecordSet::HourText(double megabytesPerMinute) {
  char text[32];
  std::snprintf(text, sizeof text, "   %d  M", static_cast<int>(megabytesPerMinute) * 60);
  return text;
}

CDlgRecordSet::CDlgRecordSet(CWnd* parent, int storedResolution, int frameRate, int quality,
                             CRecordController* controller)
    : ZBDialogFrame(RecordSkin(), "child_record_set_dlg", RegisterSettingsTemplate(), parent),
      m_nQuality(quality),
      m_slider(nullptr, nullptr),
      m_nStoredResolution(storedResolution),
      m_nFrameRate(frameRate),
      m_pController(controller) {
  // The old values must be read before the bit rate is overwritten, or OnCancel would give back
  // the new one. Only the bit rate changes here; the recorder's m_quality waits for SetQuality or
  // OnOK.
  CRecordController& c = Controller();
  m_nQualityAtOpen = c.m_quality;
  m_nBitrateAtOpen = c.m_videoBitrate;
  c.m_videoBitrate = BitrateForQuality(quality);
}

CDlgRecordSet::~CDlgRecordSet() {
  // Done here, while the child controls and this class's overrides still exist.
  if (m_hWnd) DestroyWindow();
}

CRecordController& CDlgRecordSet::Controller() { return m_pController ? *m_pController : GetRecordController(); }

int CDlgRecordSet::GetResolutionChoice() const {
  const int entry = m_resolutionCombo.m_hWnd ? m_resolutionCombo.GetCurSel() : -1;
  // No selection counts as fit to screen. The entry is translated through m_offered, which
  // OnInitDialog fills in the same order as the list.
  if (entry < 0 || entry >= static_cast<int>(m_offered.size())) return kFitScreen;
  return m_offered[static_cast<std::size_t>(entry)];
}

BOOL CDlgRecordSet::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  SetWindowText(RecordSkinText("str_record_detail_set"));
  InvalidateSkin(nullptr);

  ZBSkinLoader* skin = RecordSkin();
  HFONT font = nullptr;
  if (skin) skin->GetFont("common_txt", font);
  // There is no CBS_SORT, so entries keep the order in which they are added. The lookups by entry
  // number depend on that.
  const DWORD comboStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_HASSTRINGS | CBS_DROPDOWNLIST;
  m_resolutionCombo.Create(comboStyle, CRect(80, 80, 230, 100), this, kResolutionComboId);
  m_frameRateCombo.Create(comboStyle, CRect(80, 130, 230, 150), this, kFrameRateComboId);
  for (CComboBox* combo : {&m_resolutionCombo, &m_frameRateCombo}) {
    if (font && combo->m_hWnd) combo->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }

  m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  m_offered = OfferedChoices(m_nScreenWidth);
  for (Choice choice : m_offered) m_resolutionCombo.AddString(ChoiceText(choice).c_str());
  m_resolutionCombo.SetCurSel(EntryForStored(m_nStoredResolution, m_nScreenWidth));

  for (int rate : kFrameRates) m_frameRateCombo.AddString(std::to_string(rate).c_str());
  // An empty box would hide the rate the recording will use.
  m_frameRateCombo.SetCurSel(EntryForFrameRate(m_nFrameRate));

  if (skin && skin->IsLoaded()) {
    m_btnOk.LoadSkin(skin, "button_ok");
    m_btnCancel.LoadSkin(skin, "button_cancel");
    m_slider.LoadSkin(skin, "slider2");
  }
  if (!m_slider.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(70, 180, 230, 205), this, kSliderId)) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  m_slider.SetRange(0, 100, kProgress);
  // Placed directly instead of through SetQuality, so that opening the dialog does not write the
  // recorder's m_quality.
  m_slider.SetPos(m_nQuality);
  m_slider.ShowThumb(0, kThumb, kProgress);
  m_slider.SetThumbPos(m_nQuality, kThumb, kProgress);
  const std::string okText = RecordSkinText("str_msg_ok");
  const std::string cancelText = RecordSkinText("str_msg_cancel");
  // A missing skin text falls back to English. The rectangles are empty because OnSize places both
  // buttons.
  m_btnOk.Create(okText.empty() ? "OK" : okText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(), this, IDOK);
  m_btnCancel.Create(cancelText.empty() ? "Cancel" : cancelText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(),
                     this, IDCANCEL);

  SetWindowPos(nullptr, 0, 0, 400, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  // Reads the rate back from the list, so a given rate the list lacks becomes 25 here and is what
  // OnOK will store.
  ReadFrameRate();
  UpdateEstimate();
  CRect client;
  GetClientRect(&client);
  // Called directly because the buttons still have no size, and a SetWindowPos that changes
  // nothing sends no WM_SIZE.
  OnSize(SIZE_RESTORED, client.Width(), client.Height());
  return TRUE;
}

void CDlgRecordSet::OnSize(UINT type, int cx, int cy) {
  ZBDialogFrame::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  // An empty client area, as when minimized, would give the buttons no usable size. The handle
  // checks below cover a size message that comes before the controls are created.
  if (client.IsRectEmpty()) return;
  const int l = client.left, b = client.bottom, w = client.Width();
  if (m_resolutionCombo.m_hWnd) m_resolutionCombo.MoveWindow(l + 80, 80, 150, 20, TRUE);
  if (m_frameRateCombo.m_hWnd) m_frameRateCombo.MoveWindow(l + 80, 130, 150, 20, TRUE);
  if (m_slider.m_hWnd) m_slider.MoveWindow(l + 70, 180, 160, 25, TRUE);
  // The buttons scale with the client width: at 400 px each is 80 by 40, OK at 80 and Cancel at
  // 240, with 10 px left below them.
  const int y = b - w / 10 - 10;
  if (m_btnOk.m_hWnd) m_btnOk.MoveWindow(l + w / 5, y, w / 5, w / 10, TRUE);
  if (m_btnCancel.m_hWnd) m_btnCancel.MoveWindow(l + 3 * (w / 5), y, w / 5, w / 10, TRUE);
}

void CDlgRecordSet::ReadFrameRate() {
  m_nFrameRate = FrameRateOfEntry(m_frameRateCombo.m_hWnd ? m_frameRateCombo.GetCurSel() : -1);
}

void CDlgRecordSet::UpdateEstimate() {
  const double perMinute = MegabytesPerMinute(Controller().m_videoBitrate, m_nFrameRate);
  m_strMinute = MinuteText(perMinute);
  m_strHour = HourText(perMinute);
  // RDW_FRAME is needed because DrawNonClient draws the two texts; invalidating the client area
  // alone would leave the old numbers standing.
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
}

// Expects 0 to 100, the slider's range. The slider, the recorder and the estimate are brought in
// line together, the bit rate before UpdateEstimate reads it.
void CDlgRecordSet::SetQuality(int quality) {
  m_nQuality = quality;
  m_slider.SetPos(quality);
  m_slider.SetThumbPos(quality, kThumb, kProgress);
  CRecordController& c = Controller();
  c.m_quality = quality;
  c.m_videoBitrate = BitrateForQuality(quality);
  ReadFrameRate();
  UpdateEstimate();
}

void CDlgRecordSet::ResetDefaults() {
  // Both lists are set before SetQuality, which reads the frame rate back from its list. SetCurSel
  // sends no CBN_SELCHANGE, so the new estimate comes from SetQuality too. Nothing is stored until
  // OK.
  m_resolutionCombo.SetCurSel(0);
  m_frameRateCombo.SetCurSel(3);
  m_nFrameRate = 25;
  SetQuality(kDefaultQuality);
}

BOOL CDlgRecordSet::PreTranslateMessage(MSG* msg) {
  // Neither key closes the dialog: only its buttons and its caption do.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
  return ZBDialogFrame::PreTranslateMessage(msg);
}

BOOL CDlgRecordSet::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The resolution has no part in the estimate; choosing one only repeats the same numbers.
  if (HIWORD(wParam) == CBN_SELCHANGE &&
      (LOWORD(wParam) == kFrameRateComboId || LOWORD(wParam) == kResolutionComboId)) {
    ReadFrameRate();
    UpdateEstimate();
    return TRUE;
  }
  return ZBDialogFrame::OnCommand(wParam, lParam);
}

BOOL CDlgRecordSet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // The id is checked before the data is read as a ZBProgressNotify, since other senders'
  // notifications may hold only an NMHDR.
  if (wParam == kSliderId) {
    const auto* note = reinterpret_cast<const ZBProgressNotify*>(lParam);
    if (note->hdr.code == ZBProgressNotify::kClick || note->hdr.code == ZBProgressNotify::kThumbDrag) {
      SetQuality(note->pos);
    }
    *result = 0;
    return TRUE;
  }
  if (header->hwndFrom == m_hWnd && header->code == kDefaultsAnchor) {
    ResetDefaults();
    *result = 0;
    return TRUE;
  }
  return ZBDialogFrame::OnNotify(wParam, lParam, result);
}

void CDlgRecordSet::OnOK() {
  CRecordController& c = Controller();
  c.m_frameRate = m_nFrameRate;
  c.m_videoBitrate = BitrateForQuality(m_nQuality);
  c.m_quality = m_nQuality;
  CSqliteDb& db = GetSqliteDb();
  db.SetConfig(kCfgRecordQuality, std::to_string(m_nQuality));
  db.SetConfig(kCfgRecordFrameRate, std::to_string(m_nFrameRate));
  // Must come before EndDialog, while the list still has its selection. The choice code is passed,
  // not the entry number.
  if (m_applyResolution) m_applyResolution(GetResolutionChoice());
  EndDialog(IDOK);
}

void CDlgRecordSet::OnCancel() {
  // The slider's quality reached the recorder while it moved; a cancelled dialog gives the
  // recorder back what it had, as it stores nothing either.
  CRecordController& c = Controller();
  // The frame rate needs no such return, because the recorder receives it only in OnOK.
  c.m_quality = m_nQualityAtOpen;
  c.m_videoBitrate = m_nBitrateAtOpen;
  ZBDialogFrame::OnCancel();
}

BOOL CDlgRecordSet::DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                                  BOOL maximized) {
  if (!ZBDialogFrame::DrawNonClient(dc, windowRect, title, active, maximized)) return FALSE;
  const CRect r(*windowRect);
  DrawDialogOutline(dc, r, m_captionHeight, m_backgroundColor);
  const int L = r.left;
  HFONT font = nullptr;
  if (m_loader) m_loader->GetFont("font_songti12_normal", font);
  CFont* oldFont = font ? dc->SelectObject(CFont::FromHandle(font)) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(RGB(255, 255, 255));
  const UINT format = DT_LEFT | DT_SINGLELINE | DT_VCENTER;
  struct Line {
    std::string text;
    RECT rect;
  };
  char quality[16];
  std::snprintf(quality, sizeof quality, "%d", m_nQuality);
  // A label stands on the middle of its box, whatever height the box takes for its font.
  CRect window;
  GetWindowRect(&window);
  // Turns the box's screen position into the DC's coordinates: a window at 300 with a box at 410
  // and r.top 0 gives 110. The fixed top and bottom serve only while the box has no window.
  const auto beside = [&](CWnd& box, int top, int bottom) {
    CRect shown;
    if (box.m_hWnd) {
      box.GetWindowRect(&shown);
      top = shown.top - window.top + r.top;
      bottom = shown.bottom - window.top + r.top;
    }
    return RECT{L + 10, top, L + 90, bottom};
  };
  const Line lines[] = {
      {RecordSkinText("str_title_resolution"), beside(m_resolutionCombo, 80, 100)},
      {RecordSkinText("str_zhenlv"), beside(m_frameRateCombo, 130, 150)},
      {RecordSkinText("str_video_quality"), beside(m_slider, 180, 205)},
      // Above the slider, whole.
      {quality, {L + 140, 160, L + 340, 181}},
      {RecordSkinText("str_video_size_minute") + m_strMinute, {L + 10, 230, L + 160, 246}},
      {RecordSkinText("str_video_size_hour") + m_strHour, {L + 10, 280, L + 160, 296}},
  };
  for (const Line& line : lines) {
    CRect box(line.rect);
    dc->DrawText(line.text, &box, format);
  }
  // The DC belongs to the caller, so its color, mode and font are put back.
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
  return TRUE;
}
