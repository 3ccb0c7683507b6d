// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zv {

// Opens files for reading, reads exact byte ranges and puts failures into words. OpenRegularFile
// opens first and then questions the descriptor, so type and size belong to the file held open
// even if its name is given to another meanwhile. Its failures come back as a Message with the
// descriptor left at -1, while ReadFully returns false and an errno value.
std::string SystemReason(int error) { return std::strerror(error); }

std::string FileTypeText(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFDIR:
      return "a directory";
    case S_IFIFO:
      return "a FIFO";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    case S_IFLNK:
      return "a symbolic link";
    case S_IFREG:
      return "a regular file";
    default:
      return "of an unknown type";
  }
}

// Each kind has its whole sentence as a literal, because QT_TRANSLATE_NOOP only marks literals for
// extraction; a sentence joined from pieces could not be translated as one.
Message NotRegularFileProblem(const std::filesystem::path& path, unsigned mode) {
  const auto problem = [&path](std::string_view pattern) { return Message(pattern, {path.string()}); };
  switch (mode & S_IFMT) {
    case S_IFDIR:
      return problem(QT_TRANSLATE_NOOP("Engine", "cannot read %1: not a regular file but a directory"));
    case S_IFIFO:
      return problem(QT_TRANSLATE_NOOP("Engine", "cannot read %1: not a regular file but a FIFO"));
    case S_IFCHR:
      return problem(QT_TRANSLATE_NOOP("Engine", "cannot read %1: not a regular file but a character device"));
    case S_IFBLK:
      return problem(QT_TRANSLATE_NOOP("Engine", "cannot read %1: not a regular file but a block device"));
    case S_IFSOCK:
      return problem(QT_TRANSLATE_NOOP("Engine", "cannot read %1: not a regular file but a socket"));
    case S_IFLNK:
      return problem(QT_TRANSLATE_NOOP("Engine", "cannot read %1: not a regular file but a symbolic link"));
    case S_IFREG:
      return problem(QT_TRANSLATE_NOOP("Engine", "cannot read %1: not a regular file but a regular file"));
    default:
      return problem(QT_TRANSLATE_NOOP("Engine", "cannot read %1: not a regular file but of an unknown type"));
  }
}

RegularFile OpenRegularFile(const std::filesystem::path& path) {
  RegularFile opened;
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.fd < 0) {
    // Saved at once, since building the message may overwrite errno.
    const int error = errno;
    opened.missing = error == ENOENT;
    opened.problem = {QT_TRANSLATE_NOOP("Engine", "cannot open %1: %2"), {path.string()}, error};
    return opened;
  }
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) {
    opened.problem = {QT_TRANSLATE_NOOP("Engine", "cannot read %1: %2"), {path.string()}, errno};
    return opened;
  }
  // Set before the type is checked: NotRegular needs a mode other than 0 to tell a wrong kind of
  // file from a failed open.
  opened.mode = status.st_mode;
  if (!S_ISREG(status.st_mode)) {
    opened.problem = NotRegularFileProblem(path, status.st_mode);
    return opened;
  }
  opened.size = static_cast<uint64_t>(status.st_size);
  // Ownership passes to the result here; on the earlier returns the local descriptor closes
  // itself.
  opened.file.fd = file.Release();
  return opened;
}

bool ReadFully(int fd, uint64_t offset, void* buffer, std::size_t size, int& error) {
  auto* bytes = static_cast<char*>(buffer);
  error = 0;
  while (size > 0) {
    // Asked for 100 bytes and given 60, the next turn asks for 40 at offset + 60. The descriptor's
    // own position is neither used nor moved.
    const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = errno;
    if (got <= 0) return false;
    bytes += got;
    offset += static_cast<uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace zv
