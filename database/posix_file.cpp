// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/posix_file.h"

#include <sys/stat.h>

#include <cstring>

namespace zv {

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

}  // namespace zv
