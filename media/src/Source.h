// CSource: one opened source string. A file path is opened for reading; a "Camera:" text
// becomes the device URL "video=<rest>"; a "BlankSource:" text is kept whole. Every reader of
// a file (the decoder's demuxers, the index builder) has a CSource of its own, so no file
// handle is ever shared between threads. Thread: its owner's thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace tramino {

enum class SourceKind : int { None = 0, File = 1, Camera = 2, Blank = 3 };

// Which file an opened source reads and how it stood when opened: two equal stamps name the
// same unchanged bytes (a rewrite moves the change time even when it keeps size and times).
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

class CSource {
 public:
  // 2 for a null text, 11 when a file cannot be opened.
  int Open(const char* text);
  // A new descriptor with its own handle on the same file; 7 for other kinds, 5 when closed.
  int Clone(std::unique_ptr<CSource>* out) const;
  void Close();

  SourceKind GetKind() const { return m_kind; }
  std::int64_t GetFileSize() const { return m_fileSize; }
  const std::string& GetText() const { return m_text; }
  // Files only: false for other kinds or when the file cannot be looked at.
  bool GetFileStamp(FileStamp* stamp) const;
  bool IsFile() const { return m_kind == SourceKind::File; }

  // Files only; the position is clamped to the file when its size is known.
  bool SeekTo(std::int64_t position);
  // The position in a file, -1 for other kinds.
  std::int64_t Tell() const;
  // Reads until length bytes are in or the file ends; the byte count (0 at the end), -1 when
  // length is not above 0 or this is not an open file.
  int Read(std::uint8_t* buffer, int length);

 private:
  struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  std::int64_t m_fileSize = 0;
  SourceKind m_kind = SourceKind::None;
  std::string m_text;
  std::unique_ptr<std::FILE, FileClose> m_file;
};

}  // namespace tramino
