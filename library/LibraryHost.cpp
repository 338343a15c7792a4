#include "library/LibraryHost.h"

#include "library/FileListHost.h"

namespace {
LibraryHost* s_host = nullptr;
}

LibraryHost* GetLibraryHost() { return s_host; }
void SetLibraryHost(LibraryHost* host) { s_host = host; }

std::string LibraryText(const std::string& key) { return GetFileListHost().GetSkinText(key); }

void LibraryShowError(const std::string& text) {
  if (s_host) s_host->ShowError(text);
}
