// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/zeroed_bytes.h"

#include <sys/mman.h>

#include <new>

namespace zv {

void FreeZeroedBytes::operator()(uint8_t* p) const { ::munmap(p, mappedSize); }

ZeroedBytes AllocateZeroedBytes(std::size_t size) {
  constexpr std::size_t HugePage = std::size_t{2} << 20;
  const std::size_t mappedSize = (size + HugePage - 1) / HugePage * HugePage;
  // Map one huge page more than needed, then trim to a huge-page boundary.
  void* raw = ::mmap(nullptr, mappedSize + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::size_t tail = start + mappedSize + HugePage - (aligned + mappedSize);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + mappedSize), tail);
  auto* bytes = reinterpret_cast<uint8_t*>(aligned);
  ::madvise(bytes, mappedSize, MADV_HUGEPAGE);  // a hint: 4 kB pages work too
  return ZeroedBytes(bytes, FreeZeroedBytes{mappedSize});
}

}  // namespace zv
