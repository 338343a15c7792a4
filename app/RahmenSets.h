// The decorative frame sets of the skin, as the application object keeps them for the main
// window. Thread: the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "mainwnd/RahmenData.h"
#include "platform/base/WinTypes.h"

class ZBSkinLoader;

inline constexpr int kRahmenSetCount = 4;

// The four sets "Rahmen1_" .. "Rahmen4_" of the loader's image table, in that order, each with
// an empty name. A set is kept whatever the skin lacks of it, with those pieces null
// (IsRahmenComplete tells). Stops early only when memory runs out.
std::vector<std::unique_ptr<RAHMEN_DATA>> BuildRahmenSets(const ZBSkinLoader& loader);
