#include "platform/ui/gdi/Font.h"

#include <QFontInfo>
#include <cstring>

#include "platform/ui/impl/GdiObjects.h"

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const char* face) {
  return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                             outPrecision, clipPrecision, quality, pitchAndFamily, face));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont) { return Attach(::CreateFontIndirect(logFont)); }

BOOL CFont::CreatePointFont(int pointSizeTenths, const char* face, CDC*) {
  LOGFONT lf;
  lf.lfHeight = -((pointSizeTenths * 96 + 360) / 720);
  if (face) std::strncpy(lf.lfFaceName, face, sizeof(lf.lfFaceName) - 1);
  return CreateFontIndirect(&lf);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* face) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) std::strncpy(lf.lfFaceName, face, sizeof(lf.lfFaceName) - 1);
  return CreateFontIndirect(&lf);
}

HFONT CreateFontIndirect(const LOGFONT* logFont) {
  if (!logFont) return nullptr;
  auto font = std::make_shared<platform::ui::detail::FontObject>();
  font->logFont = *logFont;
  font->logFont.lfFaceName[sizeof(font->logFont.lfFaceName) - 1] = '\0';
  return static_cast<HFONT>(platform::ui::detail::GdiTable::Instance().Add(std::move(font)));
}

std::string GetResolvedFontFamily(HFONT font) {
  auto object = platform::ui::detail::LookupFont(font);
  return object ? QFontInfo(object->Font()).family().toStdString() : std::string();
}
