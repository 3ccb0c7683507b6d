// SPDX-License-Identifier: GPL-3.0-or-later
// The zeroed allocation where memory is one flat heap (WebAssembly): the
// allocator's calloc. Emscripten's mmap cannot give back part of a mapping, so
// the aligned mapping of zeroed_bytes.cpp would leak its ends, and under
// threads its first allocation would wait forever on the allocator's lock.
#include <cstdlib>
#include <new>

#include "database/zeroed_bytes.h"

namespace zv {

void FreeZeroedBytes::operator()(uint8_t* p) const { std::free(p); }

ZeroedBytes AllocateZeroedBytes(std::size_t size) {
  void* bytes = std::calloc(size > 0 ? size : 1, 1);
  if (bytes == nullptr) throw std::bad_alloc();
  return ZeroedBytes(static_cast<uint8_t*>(bytes), FreeZeroedBytes{size});
}

}  // namespace zv
