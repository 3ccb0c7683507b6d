// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zv {

// rename() that fails with EEXIST instead of replacing a file already under
// the new name; 0 or an errno value. One file per platform, chosen by CMake:
// rename_without_replacing.cpp (Linux), rename_without_replacing_web.cpp.
int RenameWithoutReplacing(const char* from, const char* to);

}  // namespace zv
