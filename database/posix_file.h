// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "database/message.h"

namespace zv {

// Closes the descriptor when the scope ends.
struct FileDescriptor {
  int fd = -1;
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  int Release() { return std::exchange(fd, -1); }
};

// The system's text for an errno value, for messages.
std::string SystemReason(int error);

// "a directory", "a FIFO", …: what a path that is not a regular file is,
// for messages.
std::string FileTypeText(unsigned mode);

// "cannot read PATH: not a regular file but a directory", and so on for the
// other kinds of file.
Message NotRegularFileProblem(const std::filesystem::path& path, unsigned mode);

}  // namespace zv
