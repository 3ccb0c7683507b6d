// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The few standard-library pieces that not every toolchain we build with has
// yet (the WebAssembly one's libc++ lacks them), in a form every one compiles
// to the same code: GCC's std::atomic_ref is these very builtins.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace zv {

// std::atomic_ref<uint8_t>(byte).load/store/compare_exchange_strong, relaxed.
inline uint8_t RelaxedLoad(const uint8_t& byte) { return __atomic_load_n(&byte, __ATOMIC_RELAXED); }
inline void RelaxedStore(uint8_t& byte, uint8_t value) { __atomic_store_n(&byte, value, __ATOMIC_RELAXED); }
inline bool RelaxedCompareExchange(uint8_t& byte, uint8_t& expected, uint8_t desired) {
  return __atomic_compare_exchange_n(&byte, &expected, desired, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED);
}

// std::make_unique_for_overwrite<T[]>(n): the elements left uninitialised.
template <class T>
std::unique_ptr<T[]> MakeUninitializedArray(std::size_t n) {
  return std::unique_ptr<T[]>(new T[n]);
}

// One decimal with a point whatever the locale. Where floating-point
// std::to_chars is missing, printf in the "C" locale (the only one a program
// without setlocale has) rounds the same way.
inline std::string FixedOneDecimal(double value) {
  char text[32];
#if __cpp_lib_to_chars
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  return std::string(text, end.ptr);
#else
  const int length = std::snprintf(text, sizeof text, "%.1f", value);
  return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
#endif
}

}  // namespace zv
