// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#include "database/mapped_store.h"

namespace zv {

// Tells the system how a new mapping of a file will be read. One file per
// platform, chosen by CMake: mapping_advice.cpp (Linux), mapping_advice_web.cpp
// (none: emscripten's mappings are copies in the heap).
void AdviseKernel(void* data, std::size_t size, MappedFile::Access access);

}  // namespace zv
