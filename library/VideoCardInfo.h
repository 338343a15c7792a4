// The record of one video card of the simple-edit grid: the file and the texts shown on it.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>
#include <utility>

struct _ZB_IMAGEEX;

// Frees a thumbnail the grid made itself (the record and its picture).
struct CardImageFree {
  void operator()(_ZB_IMAGEEX* image) const;
};

struct VIDEO_CARD_INFO {
  VIDEO_CARD_INFO() = default;
  VIDEO_CARD_INFO(std::string path, std::string name, std::string author = {}, std::string subject = {},
                  std::string keyword = {}, std::string description = {})
      : Path(std::move(path)),
        Name(std::move(name)),
        Author(std::move(author)),
        Subject(std::move(subject)),
        Keyword(std::move(keyword)),
        Description(std::move(description)) {}

  std::string Path;
  std::string Name;  // the file name with its extension
  std::string Author;
  std::string Subject;
  std::string Keyword;
  std::string Description;
  std::string SizeText;  // FormatFileSizeShort of the size
  std::string DateText;  // last write, local "YYYY-MM-DD"
  std::string TimeText;  // last write, local "YYYY-MM-DD hh:mm:ss.mmm": the sort key
  std::unique_ptr<_ZB_IMAGEEX, CardImageFree> Image;  // null until a worker made it
  int Loaded = 0;         // the date has been read
  int ThumbAsked = 0;     // a thumbnail worker has the path
  int Selected = 0;
  int Matched = 0;
};
