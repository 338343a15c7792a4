// The decorative frame sets that the main window can draw around the lesson picture: each a
// name and nine pieces of the skin's images ("Rahmen1_All", "Rahmen1_TopLeft", ...).
// Thread: the UI thread.
#pragma once

#include <array>
#include <string>

#include "skin/ZBSkinRecords.h"

enum RahmenPiece : int {
  kRahmenAll,
  kRahmenTopLeft,
  kRahmenTop,
  kRahmenTopRight,
  kRahmenRight,
  kRahmenBottomRight,
  kRahmenBottom,
  kRahmenBottomLeft,
  kRahmenLeft,
  kRahmenPieceCount,
};

// The piece names, in RahmenPiece order, as they follow "Rahmen<n>_" in the skin.
inline constexpr std::array<const char*, kRahmenPieceCount> kRahmenPieceNames = {
    "All", "TopLeft", "Top", "TopRight", "Right", "BottomRight", "Bottom", "BottomLeft", "Left"};

struct RAHMEN_DATA {
  std::string name;  // "Rahmen1"
  // Images of the skin loader's table (not owned); null for a piece the skin lacks.
  std::array<const _ZB_IMAGEEX*, kRahmenPieceCount> images{};
};
