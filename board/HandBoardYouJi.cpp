#include "board/HandBoardYouJi.h"

#include "core/Log.h"

namespace {

BOOL OpenWithoutTabletInput() {
  LogInfo("手写板  ：尚不支持手写板输入");
  return FALSE;
}

}  // namespace

namespace YouJi {
BOOL CHandBoardYouJi::Open() { return OpenWithoutTabletInput(); }
}  // namespace YouJi

namespace HuiKe {
BOOL CHandBoardYouJi::Open() { return OpenWithoutTabletInput(); }
}  // namespace HuiKe
