// Fonts by logical description. Face names are UTF-8 Windows names ("宋体", "Arial"); one
// table maps them to installed fonts (the Chinese faces to Noto CJK). A negative height is
// the character height in pixels, a positive one the cell height. Creation does not fail
// for an unknown face: the nearest installed font is used. Any thread.
#pragma once

#include <string>

#include "platform/ui/gdi/GdiObject.h"

class CDC;

class CFont : public CGdiObject {
 public:
  CFont() = default;
  static CFont* FromHandle(HFONT font) { return WrapperFor<CFont>(font); }
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, const char* face);
  BOOL CreateFontIndirect(const LOGFONT* logFont);
  // Size in tenths of a point at 96 pixels per inch.
  BOOL CreatePointFont(int pointSizeTenths, const char* face, CDC* dc = nullptr);
  int GetLogFont(LOGFONT* out) const { return GetObject(sizeof(LOGFONT), out); }
};

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* face);
HFONT CreateFontIndirect(const LOGFONT* logFont);

// The installed family that draws the font (after the face mapping), for logs and tests.
std::string GetResolvedFontFamily(HFONT font);
