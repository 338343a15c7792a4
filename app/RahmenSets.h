// The decorative frame sets of the skin, as the application object keeps them for the main
// window. Thread: the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "mainwnd/RahmenData.h"
#include "platform/base/WinTypes.h"

class ZBSkinLoader;

// TRUE when all nine pieces are set and each shows a loaded picture.
BOOL IsRahmenComplete(const RAHMEN_DATA& set);

// The sets "Rahmen1", "Rahmen2", ... of the loader's image table, up to the first number of
// which the skin has no piece at all. A set missing some pieces is kept with those pieces null
// (IsRahmenComplete tells).
std::vector<std::unique_ptr<RAHMEN_DATA>> BuildRahmenSets(const ZBSkinLoader& loader);
