// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/direct_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zv {

// Writes a buffer to a descriptor in O_DIRECT mode for as long as the kernel accepts it, then
// through the page cache. The constructor tries to set the flag, Write clears it through
// StopDirect when a block rule no longer holds, and from then on direct_ stays false.
DirectWriter::DirectWriter(int fd) : fd_(fd) {
  const int flags = ::fcntl(fd_, F_GETFL);
  direct_ = flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_DIRECT) == 0;
}

bool DirectWriter::Write(const uint8_t* data, std::size_t size, int& error) {
  constexpr std::size_t Block = 4096;
  if (direct_ && (size % Block != 0 || reinterpret_cast<std::uintptr_t>(data) % Block != 0)) StopDirect();
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, std::min<std::size_t>(size, std::size_t{1} << 30));
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EINVAL && direct_) {
        StopDirect();
        continue;
      }
      error = errno;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
    // While direct_ is set, data and size began as multiples of 4096, so a remainder here means a
    // partial write has moved data off its alignment too.
    if (direct_ && size % Block != 0) StopDirect();
  }
  return true;
}

void DirectWriter::StopDirect() {
  if (!direct_) return;
  direct_ = false;
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT);
}

}  // namespace zv
