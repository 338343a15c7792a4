#include "record/VideoParaHost.h"

namespace {

CVideoParaHost* s_host = nullptr;

}  // namespace

CVideoParaHost* GetVideoParaHost() { return s_host; }

void SetVideoParaHost(CVideoParaHost* host) { s_host = host; }
