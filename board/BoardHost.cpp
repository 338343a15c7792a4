#include "board/BoardHost.h"

namespace {

BoardHost* s_host = nullptr;  // UI thread only

}  // namespace

BoardHost* GetBoardHost() { return s_host; }
void SetBoardHost(BoardHost* host) { s_host = host; }
