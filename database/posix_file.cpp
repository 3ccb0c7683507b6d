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

}  // namespace zv
