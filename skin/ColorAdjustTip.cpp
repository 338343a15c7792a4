#include "skin/ColorAdjustTip.h"

#include <algorithm>
#include <cstdio>

#include "core/db/SqliteDb.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiConstants.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/DrawRoutines.h"
#include "skin/FontCache.h"
#include "skin/WindowVisibility.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr const char* kProgress = "slider1_1";
constexpr const char* kThumb = "thumb_1";
constexpr UINT kTextFlags = DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS;

// One row per slider, top to bottom; `top` is where its name and number boxes start.
struct Row {
  int id;
  const char* nameKey;
  int sliderTop;
  int textTop;
};
constexpr Row kRows[] = {
    {CColorAdjustTip::kBrightnessId, "str_liangdu", 20, 0},
    {CColorAdjustTip::kSaturationId, "str_baohedu", 54, 34},
    {CColorAdjustTip::kContrastId, "str_duibidu", 88, 68},
};

}  // namespace

CColorAdjustTip::Values CColorAdjustTip::PresetDefault(int effectIndex) {
  switch (effectIndex) {
    case 1: return {120, 140, 140};
    case 2: return {100, 70, 130};
    case 3: return {100, 20, 120};
    default: return {};
  }
}

CColorAdjustTip::CColorAdjustTip(ZBSkinLoader* skin)
    : m_brightness(nullptr, nullptr), m_saturation(nullptr, nullptr), m_contrast(nullptr, nullptr) {
  UseSkin(skin);
}

void CColorAdjustTip::UseSkin(ZBSkinLoader* skin) {
  if (!skin || skin == m_pSkin) return;
  m_pSkin = skin;
  for (ZBProgressBar* slider : {&m_brightness, &m_saturation, &m_contrast}) slider->LoadSkin(skin, "slider2");
  m_resetBar.LoadSkin(skin, "tool_clr");
  const std::string face = skin->GetString("font_default");
  m_pNormalFont = GetFontCache()->GetFont(FontDesc(face, -14, 400, 0, 0, 0, 0, 0, 0, GB2312_CHARSET));
  m_pBoldFont = GetFontCache()->GetFont(FontDesc(face, -14, 700, 0, 0, 0, 0, 0, 0, GB2312_CHARSET));
}

CColorAdjustTip::~CColorAdjustTip() {
  if (m_hWnd) DestroyWindow();
}

ZBProgressBar& CColorAdjustTip::Slider(int id) {
  return id == kSaturationId ? m_saturation : id == kContrastId ? m_contrast : m_brightness;
}

BOOL CColorAdjustTip::ShowAt(int x, int y, CWnd* owner) {
  if (!m_hWnd) {
    m_pOwner = owner;
    if (!Create(AfxRegisterWndClass(CS_DBLCLKS), "", WS_CLIPCHILDREN, CRect(0, 0, 1, 1), owner)) return FALSE;
  }
  // Every opening reports the preset's values, so the owner's picture matches the sliders
  // even after another pop-up changed the row.
  if (m_nEffectIndex != -1) LoadPreset();
  MoveWindow(x - kWidth / 2, y - kHeight, kWidth, kHeight, TRUE);
  ShowWindow(SW_SHOWNORMAL);
  SetTimer(kAutoHideTimer, kAutoHideMs, nullptr);
  SetFocus();
  return TRUE;
}

void CColorAdjustTip::SetEffectIndex(int index) {
  m_nEffectIndex = index;
  if (index != -1) LoadPreset();
}

void CColorAdjustTip::LoadPreset() {
  // A missing row reads as 0, 0, 0; start-up recreates rows 0 to 3, so only a damaged store
  // shows it.
  GetSqliteDb().GetEffect(m_nEffectIndex, m_nBrightness, m_nSaturation, m_nContrast);
  if (!m_hWnd) return;
  SetBrightness(m_nBrightness);
  SetSaturation(m_nSaturation);
  SetContrast(m_nContrast);
}

void CColorAdjustTip::SetBrightness(int value) { ShowOn(kBrightnessId, value); }
void CColorAdjustTip::SetSaturation(int value) { ShowOn(kSaturationId, value); }
void CColorAdjustTip::SetContrast(int value) { ShowOn(kContrastId, value); }

void CColorAdjustTip::ShowOn(int id, int value) {
  ZBProgressBar& slider = Slider(id);
  if (slider.m_hWnd) {
    slider.SetPos(value);
    slider.SetThumbPos(value, kThumb, kProgress);
  }
  if (m_pOwner && ::IsWindow(m_pOwner->m_hWnd)) m_pOwner->PostMessage(WM_COLOR_ADJUST, id, value - 100);
  if (m_hWnd) InvalidateRect(nullptr, TRUE);
}

void CColorAdjustTip::Change(int id, int value) {
  CSqliteDb& db = GetSqliteDb();
  // The store only updates an existing row: unbound, the change lives in the pop-up and its
  // owner alone.
  switch (id) {
    case kBrightnessId:
      m_nBrightness = value;
      db.SetEffectBrightness(m_nEffectIndex, value);
      SetBrightness(value);
      break;
    case kSaturationId:
      m_nSaturation = value;
      db.SetEffectSaturation(m_nEffectIndex, value);
      SetSaturation(value);
      break;
    case kContrastId:
      m_nContrast = value;
      db.SetEffectContrast(m_nEffectIndex, value);
      SetContrast(value);
      break;
  }
}

BOOL CColorAdjustTip::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  if (m_pOwner && ::IsWindow(m_pOwner->m_hWnd)) cs.hwndParent = m_pOwner->m_hWnd;
  return TRUE;
}

int CColorAdjustTip::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
  const struct {
    int id;
    int value;
  } sliders[] = {{kBrightnessId, m_nBrightness}, {kContrastId, m_nContrast}, {kSaturationId, m_nSaturation}};
  for (const auto& s : sliders) {
    ZBProgressBar& slider = Slider(s.id);
    if (!slider.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), this, s.id)) return -1;
    slider.SetRange(0, 200, kProgress);
    slider.SetPos(s.value);
    slider.ShowThumb(0, kThumb, kProgress);
    slider.SetThumbPos(s.value, kThumb, kProgress);
  }
  if (!m_resetBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), this, kResetBarId)) return -1;
  return 0;
}

void CColorAdjustTip::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  const int width = client.right - 130;
  for (const Row& row : kRows) {
    if (Slider(row.id).m_hWnd) Slider(row.id).MoveWindow(80, row.sliderTop, width, 14, TRUE);
  }
  // The names' bar keeps the same 10 px from the bottom as from the top: at its skin's full
  // 122 px it would run over the pop-up's frame.
  if (m_resetBar.m_hWnd) m_resetBar.MoveWindow(10, 10, 70, std::max(0, client.Height() - 20), TRUE);
}

void CColorAdjustTip::OnGetMinMaxInfo(MINMAXINFO* info) {
  CFrameWnd::OnGetMinMaxInfo(info);
  info->ptMinTrackSize = POINT{1, 1};
}

BOOL CColorAdjustTip::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const int id = static_cast<int>(wParam);
  if (id == kBrightnessId || id == kSaturationId || id == kContrastId) {
    const auto* note = reinterpret_cast<const ZBProgressNotify*>(lParam);
    // Dragging reports every step, so the picture follows the thumb; the release adds nothing.
    if (note->hdr.code == ZBProgressNotify::kClick || note->hdr.code == ZBProgressNotify::kThumbDrag) {
      Change(id, note->pos);
    }
    *result = 0;
    return TRUE;
  }
  if (id == kResetBarId) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    const Values preset = PresetDefault(m_nEffectIndex);
    switch (hdr->code) {
      case kResetBrightness: Change(kBrightnessId, preset.brightness); break;
      case kResetSaturation: Change(kSaturationId, preset.saturation); break;
      case kResetContrast: Change(kContrastId, preset.contrast); break;
    }
    *result = 0;
    return TRUE;
  }
  return CFrameWnd::OnNotify(wParam, lParam, result);
}

void CColorAdjustTip::OnTimer(UINT_PTR id) {
  if (id != kAutoHideTimer) return;
  KillTimer(kAutoHideTimer);
  if (KeepTipOnTick(this, m_pOwner)) SetTimer(kAutoHideTimer, kAutoHideMs, nullptr);
}

void CColorAdjustTip::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  DrawBuffered(&paint, client, [this](CDC* dc) { DrawTip(dc); });
}

BOOL CColorAdjustTip::DrawTip(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  DrawTipGround(dc, client);

  CFont* oldFont = m_pNormalFont ? dc->SelectObject(m_pNormalFont) : nullptr;
  dc->SetTextColor(RGB(255, 255, 255));
  dc->SetBkMode(TRANSPARENT);
  // The reset bar covers these names with its own; they show where the bar has no skin.
  for (const Row& row : kRows) {
    CRect box(10, row.textTop, 80, row.textTop + 54);
    dc->DrawText(m_pSkin ? m_pSkin->GetString(row.nameKey) : std::string(), &box, kTextFlags);
  }
  if (m_pBoldFont) dc->SelectObject(m_pBoldFont);
  for (const Row& row : kRows) {
    CRect box(client.right - 52, row.textTop, client.right - 2, row.textTop + 54);
    char text[16];
    std::snprintf(text, sizeof text, "%d", Slider(row.id).GetPos() - 100);
    dc->DrawText(text, &box, kTextFlags | DT_CENTER);
  }
  if (oldFont) dc->SelectObject(oldFont);
  return TRUE;
}
