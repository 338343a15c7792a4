#include "platform/sys/TextFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/sys/UniqueFd.h"

namespace platform::sys {

// Plain read(2): a /proc entry of a process that ends while it is read fails with ESRCH, and
// the C++ streams turn such a failure into an exception in the middle of a process listing.
// Here it only ends the text early.
std::string ReadWholeFile(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  std::string text;
  if (fd.Get() < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return text;
}

}  // namespace platform::sys
