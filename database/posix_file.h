// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The programs' files as the system sees them: descriptors, the checks made
// before any file is read (the database, the player's record and the files
// beside it), and the system's messages.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "database/message.h"

namespace zv {

// Closes the descriptor when the scope ends.
struct FileDescriptor {
  int fd = -1;
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd(other.Release()) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;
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

// A file opened for reading the way every file of the programs is: without
// waiting (a FIFO would wait for a writer, a device for its input), and kept
// only when it is a regular file, judged by the file actually opened.
struct RegularFile {
  FileDescriptor file;
  bool missing = false;  // nothing under the name
  unsigned mode = 0;     // the file's type and permissions, once it was opened
  uint64_t size = 0;
  Message problem;  // why it cannot be read: no permission, not a regular file, …; empty when it can

  bool Opened() const { return file.fd >= 0; }
  // Opened, but something other than a regular file: a directory, a FIFO, a device.
  bool NotRegular() const { return mode != 0 && !problem.Empty() && file.fd < 0; }
};
RegularFile OpenRegularFile(const std::filesystem::path& path);

// Reads size bytes at offset, across interrupted and partial reads. False
// when the file ends first (error 0) or a read fails (error its errno).
bool ReadFully(int fd, uint64_t offset, void* buffer, std::size_t size, int& error);

}  // namespace zv
