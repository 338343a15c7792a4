#include "board/DrawSettings.h"

#include <cstring>

#include "board/BoardHost.h"

namespace {

// The layer draws in device pixels at the desktop's 96 pixels per inch.
constexpr int kPixelsPerInch = 96;

}  // namespace

void tagDrawSettings::SetDefaults() {
  width = 5;
  color = 0x3131FF;
  fontObject = nullptr;
  fillColor = 0xFFFFFF;
  alpha = 255;
  fontSize = 26;
  sides = 3;
  tableRows = 4;
  tableCols = 4;

  logFont = LOGFONTW{};
  logFont.lfOutPrecision = 0;
  logFont.lfClipPrecision = 0;
  logFont.lfQuality = 0;
  logFont.lfPitchAndFamily = 0;
  logFont.lfCharSet = DEFAULT_CHARSET;
  BoardHost* host = GetBoardHost();
  const std::string face = host ? host->GetSkinText("font_default") : std::string();
  std::strncpy(logFont.lfFaceName, face.c_str(), sizeof logFont.lfFaceName - 1);
  logFont.lfWeight = FW_BOLD;
  // Rounded as MulDiv rounds: 26 points are 35 pixels high.
  logFont.lfHeight = -((fontSize * kPixelsPerInch + 36) / 72);
}
