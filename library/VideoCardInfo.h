// The record of one video card of the simple-edit grid: the file and the texts shown on it.
// Thread: the UI thread.
#pragma once

#include <string>

struct VIDEO_CARD_INFO {
  std::string Path;
  std::string Name;  // the file name with its extension
  std::string Author;
  std::string Subject;
  std::string Keyword;
  std::string Description;
};
