// The bindings of the two pen-tablet models the program knows: USB vendor 28BD (namespace
// YouJi) and vendor 2FEB (namespace HuiKe). Tablet input reaches the board through the
// toolkit's tablet events, which the teaching board does not take yet; until then Open
// reports no tablet. Thread: the UI thread.
#pragma once

#include "board/HandBoard.h"

namespace YouJi {
class CHandBoardYouJi : public CHandBoard {
 public:
  BOOL Open() override;
};
}  // namespace YouJi

namespace HuiKe {
class CHandBoardYouJi : public CHandBoard {
 public:
  BOOL Open() override;
};
}  // namespace HuiKe
