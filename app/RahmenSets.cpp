#include "app/RahmenSets.h"

#include <cstdio>
#include <new>
#include <string>

#include "skin/parse/ZBSkinLoader.h"

std::vector<std::unique_ptr<RAHMEN_DATA>> BuildRahmenSets(const ZBSkinLoader& loader) {
  std::vector<std::unique_ptr<RAHMEN_DATA>> sets;
  for (int number = 1; number <= kRahmenSetCount; ++number) {
    std::unique_ptr<RAHMEN_DATA> set(new (std::nothrow) RAHMEN_DATA());
    if (!set) break;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "Rahmen%d_", number);
    for (int piece = 0; piece < kRahmenPieceCount; ++piece) {
      _ZB_IMAGEEX* image = nullptr;
      if (loader.GetImage(std::string(prefix) + kRahmenPieceNames[piece], image)) set->images[piece] = image;
    }
    sets.push_back(std::move(set));
  }
  return sets;
}
