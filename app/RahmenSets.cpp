#include "app/RahmenSets.h"

#include <algorithm>
#include <string>

#include "skin/ZBImage.h"
#include "skin/ZBSkinLoader.h"

namespace {

// A skin with more sets than this would be a skin in error; the walk stops there.
constexpr int kMaxRahmenSets = 64;

}  // namespace

BOOL IsRahmenComplete(const RAHMEN_DATA& set) {
  return std::all_of(set.images.begin(), set.images.end(),
                     [](const _ZB_IMAGEEX* image) { return image && image->image && !image->image->IsEmpty(); })
             ? TRUE
             : FALSE;
}

std::vector<std::unique_ptr<RAHMEN_DATA>> BuildRahmenSets(const ZBSkinLoader& loader) {
  std::vector<std::unique_ptr<RAHMEN_DATA>> sets;
  for (int number = 1; number <= kMaxRahmenSets; ++number) {
    auto set = std::make_unique<RAHMEN_DATA>();
    set->name = "Rahmen" + std::to_string(number);
    bool anyPiece = false;
    for (int piece = 0; piece < kRahmenPieceCount; ++piece) {
      _ZB_IMAGEEX* image = nullptr;
      if (loader.GetImage(set->name + "_" + kRahmenPieceNames[piece], image)) {
        set->images[piece] = image;
        anyPiece = true;
      }
    }
    if (!anyPiece) break;
    sets.push_back(std::move(set));
  }
  return sets;
}
