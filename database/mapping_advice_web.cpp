// SPDX-License-Identifier: GPL-3.0-or-later
// Emscripten maps a file by copying it into the heap: nothing to advise.
#include "database/mapping_advice.h"

namespace zv {

void AdviseKernel(void*, std::size_t, MappedFile::Access) {}

}  // namespace zv
