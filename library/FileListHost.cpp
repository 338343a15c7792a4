#include "library/FileListHost.h"

#include <atomic>

#include "platform/ui/window/WinStyles.h"

namespace {

class QuietHost : public FileListHost {
 public:
  ZBSkinLoader* GetSkin() override { return nullptr; }
  std::string GetSkinText(const std::string&) override { return {}; }
  bool IsRecordingOrPaused() override { return false; }
  int ShowMessageBox(const std::string&, UINT) override { return IDNO; }
  void SetMainShortcutsSuspended(bool) override {}
  void DeleteMaterialRecord(int, BOOL) override {}
};

QuietHost s_quiet;
std::atomic<FileListHost*> s_host{nullptr};

}  // namespace

void SetFileListHost(FileListHost* host) { s_host = host; }

FileListHost& GetFileListHost() {
  FileListHost* host = s_host;
  return host ? *host : s_quiet;
}
