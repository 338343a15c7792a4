#include "mainwnd/MainWndHost.h"

namespace {

MainWndHost* s_host = nullptr;  // UI thread only

}  // namespace

MainWndHost* GetMainWndHost() { return s_host; }
void SetMainWndHost(MainWndHost* host) { s_host = host; }
