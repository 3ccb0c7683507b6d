// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's file system (emscripten's, in memory) has neither renameat2
// nor working hard links; one page owns its folder, so a check of the name
// followed by the rename is all the atomicity there is to have.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "database/rename_without_replacing.h"

namespace zv {

int RenameWithoutReplacing(const char* from, const char* to) {
  struct stat existing {};
  if (::lstat(to, &existing) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return std::rename(from, to) == 0 ? 0 : errno;
}

}  // namespace zv
