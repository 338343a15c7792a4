#include "platform/ui/gdi/DC.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/dialog/Dialog.h"
#include "platform/ui/impl/WndInternals.h"

SIZE DialogBaseUnits(const std::string& fontFace, int fontSize) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CFont font;
  if (!fontFace.empty()) {
    font.CreateFont(-fontSize, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH, fontFace.c_str());
    dc.SelectObject(&font);
  }
  const CSize letters = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  TEXTMETRIC metrics;
  dc.GetTextMetrics(&metrics);
  // Rounded as the system rounds the average over 52 letters.
  SIZE base{(letters.cx / 26 + 1) / 2, metrics.tmHeight};
  if (base.cx <= 0) base.cx = 1;
  if (base.cy <= 0) base.cy = 1;
  return base;
}

RECT MapDialogUnits(const RECT& units, SIZE base) {
  const auto across = [&](LONG v) { return static_cast<LONG>((static_cast<long long>(v) * base.cx + 2) / 4); };
  const auto down = [&](LONG v) { return static_cast<LONG>((static_cast<long long>(v) * base.cy + 4) / 8); };
  return RECT{across(units.left), down(units.top), across(units.right), down(units.bottom)};
}

DialogTemplate MapDialogTemplate(DialogTemplate dialogTemplate) {
  const SIZE base = DialogBaseUnits(dialogTemplate.fontFace, dialogTemplate.fontSize);
  // The units give the client area, as a resource dialog's do; the window adds its frame.
  RECT window = MapDialogUnits(dialogTemplate.rect, base);
  DWORD exStyle = dialogTemplate.exStyle;
  if (dialogTemplate.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  const QMargins frame = platform::ui::detail::SystemFrameInsets(dialogTemplate.style, exStyle, false);
  window.right += frame.left() + frame.right();
  window.bottom += frame.top() + frame.bottom();
  dialogTemplate.rect = window;
  for (DialogItemTemplate& item : dialogTemplate.items) item.rect = MapDialogUnits(item.rect, base);
  return dialogTemplate;
}

BOOL CDialog::MapDialogRect(RECT* rect) const {
  if (!rect || !m_hWnd) return FALSE;
  const SIZE base = DialogBaseUnits(m_fontFace, m_fontSize);
  *rect = MapDialogUnits(*rect, base);
  return TRUE;
}
