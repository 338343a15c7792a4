#include "record/RecordWndHost.h"

namespace {
RecordWndHost* g_host = nullptr;
}  // namespace

RecordWndHost* GetRecordWndHost() { return g_host; }
void SetRecordWndHost(RecordWndHost* host) { g_host = host; }

std::string RecordSkinText(const std::string& key) { return g_host ? g_host->GetSkinText(key) : std::string(); }
