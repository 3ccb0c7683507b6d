// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Writes that bypass the page cache: the file goes from the buffer to the
// disk without first taking another 254 MB of memory, which on a virtual
// machine can cost more than the disk itself. Only whole blocks from aligned
// memory can go that way; anything else, or a file system that refuses,
// goes through the cache as usual.
class DirectWriter {
 public:
  explicit DirectWriter(int fd);
  ~DirectWriter() { StopDirect(); }
  DirectWriter(const DirectWriter&) = delete;
  DirectWriter& operator=(const DirectWriter&) = delete;

  // False on failure, with the errno value in `error`.
  bool Write(const uint8_t* data, std::size_t size, int& error);

 private:
  void StopDirect();

  int fd_;
  bool direct_ = false;
};

}  // namespace zv
