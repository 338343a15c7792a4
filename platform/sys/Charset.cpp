/*
 * Converts text with iconv through a fixed 4096-byte buffer, appending each filled piece to the
 * result; any failure discards what was converted so far.
 */
#include "platform/sys/Charset.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace platform::sys {

Result<std::string> ConvertToUtf8(std::string_view bytes, const std::string& charset) {
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return MakeError(errno, "iconv_open " + charset + ": " + std::strerror(errno));
  std::string out;
  std::string in(bytes);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buffer[4096];
  int failure = 0;
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    // E2BIG only means the buffer is full: inPtr and inLeft have already advanced, so the next
    // round continues there. Other errors, such as a character cut off at the end, stop the
    // conversion.
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      failure = errno;
      break;
    }
  }
  iconv_close(cd);
  if (failure != 0) return MakeError(failure, "not " + charset + " text: " + std::strerror(failure));
  return out;
}

}  // namespace platform::sys
