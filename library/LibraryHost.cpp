#include "library/LibraryHost.h"

#include "library/FileListHost.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {
LibraryHost* s_host = nullptr;
}

LibraryHost* GetLibraryHost() { return s_host; }
void SetLibraryHost(LibraryHost* host) { s_host = host; }

std::string LibraryText(const std::string& key) { return GetFileListHost().GetSkinText(key); }

COLORREF LibraryColor(const char* name, COLORREF fallback) {
  COLORREF color = fallback;
  if (ZBSkinLoader* skin = GetFileListHost().GetSkin(); !skin || !skin->GetColor(name, color)) return fallback;
  return color;
}

void LibraryShowError(const std::string& text) {
  if (s_host) s_host->ShowError(text);
}
