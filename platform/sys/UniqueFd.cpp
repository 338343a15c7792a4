#include "platform/sys/UniqueFd.h"

#include <unistd.h>

namespace platform::sys {

void UniqueFd::Reset(int fd) {
  if (m_fd >= 0) close(m_fd);
  m_fd = fd;
}

}  // namespace platform::sys
