// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zv {

// A large zero-filled block, mapped from the system: zeroed page by page as it
// is first touched instead of cleared up front, and in 2 MB pages where the
// system allows, since faulting in 159 MB by 4 kB pages costs more than
// filling it. Where the heap is one flat array (WebAssembly), the
// allocator's calloc instead: zeroed_bytes_web.cpp, chosen by CMake.
struct FreeZeroedBytes {
  std::size_t mappedSize = 0;
  void operator()(uint8_t* p) const;
};
using ZeroedBytes = std::unique_ptr<uint8_t[], FreeZeroedBytes>;
ZeroedBytes AllocateZeroedBytes(std::size_t size);  // throws std::bad_alloc

}  // namespace zv
