// A folder that nobody may write into, root included, for the tests of write failures (CI runs
// as root, and root writes into a folder without write permission all the same).
//
// Another user loses the folder's write permission. Root gets the folder bound read-only onto
// itself in a mount namespace of the calling thread, so nothing outside the test sees it, and
// the programs the test starts from that thread see it as well; where mounting is refused, the
// folder is made immutable (chattr +i) where its file system has that. Ok() tells whether
// writing into the folder really fails now; Why() what was tried when it does not.
//
// Thread: the one that made it, which stays in its namespace afterwards (a copy of the
// process's, with nothing else changed).
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::filesystem::path folder);
  // The folder is writable again.
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool Ok() const { return m_ok; }
  const std::string& Why() const { return m_why; }

 private:
  enum class Way { None, Permissions, ReadOnlyMount, Immutable };
  bool WritingFails() const;
  void Undo();

  std::filesystem::path m_folder;
  Way m_way = Way::None;
  bool m_ok = false;
  std::string m_why;
};

}  // namespace testing_support
