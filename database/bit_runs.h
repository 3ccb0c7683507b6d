// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Word-wide bit operations on the build's bitsets.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zv {

// a[i] bit j becomes a[j] bit i.
inline void Transpose64(uint64_t* a) {
  uint64_t m = 0x00000000FFFFFFFFull;
  for (int j = 32; j != 0; j >>= 1, m ^= m << j)
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
      a[k] ^= t << j;
      a[k | j] ^= t;
    }
}

// The 64 bits of `bits` from bit `first` on.
inline uint64_t BitsFrom(const uint64_t* bits, int64_t first) {
  const int64_t word = first >> 6;
  const int shift = static_cast<int>(first & 63);
  if (shift == 0) return bits[word];
  return (bits[word] >> shift) | (bits[word + 1] << (64 - shift));
}

// ORs the `words` words of `bits` from bit `from` on into `out`, the last one
// masked: one shift for the whole row, so that the loop runs on whole
// vectors.
inline void OrRow(uint64_t* out, const uint64_t* bits, int64_t from, std::size_t words, uint64_t lastMask) {
  const uint64_t* in = bits + (from >> 6);
  const int shift = static_cast<int>(from & 63);
  const std::size_t whole = words - 1;
  if (shift == 0) {
    for (std::size_t w = 0; w < whole; ++w) out[w] |= in[w];
  } else {
    for (std::size_t w = 0; w < whole; ++w) out[w] |= (in[w] >> shift) | (in[w + 1] << (64 - shift));
  }
  out[whole] |= BitsFrom(in + whole, shift) & lastMask;
}

// Bit i set where bytes[i] == value, for i < count <= 64. Sixteen bytes at a
// time where the baseline instruction set compares bytes; otherwise eight at
// a time, each byte's equality as its high bit, the eight high bits gathered
// by a multiplication.
inline uint64_t BytesEqual(const uint8_t* bytes, int count, uint8_t value) {
#if defined(__SSE2__)
  if (count == 64) {
    const __m128i pattern = _mm_set1_epi8(static_cast<char>(value));
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
      mask |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, pattern)))} << (16 * i);
    }
    return mask;
  }
#endif
  constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t Gather = 0x0102040810204080ull;
  const uint64_t pattern = 0x0101010101010101ull * value;
  uint64_t mask = 0;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    const uint64_t x = word ^ pattern;
    const uint64_t equal = ~(((x & Low7) + Low7) | x) & ~Low7;
    mask |= ((equal >> 7) * Gather >> 56) << i;
  }
  for (; i < count; ++i) mask |= static_cast<uint64_t>(bytes[i] == value) << i;
  return mask;
}

// ORs bits [from, from + length) of `bits` into `out` from bit `to` on, a
// whole word of `out` at a time.
inline void OrBitRun(uint64_t* out, int to, const uint64_t* bits, int64_t from, int length) {
  if (length <= 0) return;
  const int end = to + length;
  const int last = (end - 1) >> 6;
  const uint64_t lastMask = (end & 63) == 0 ? ~uint64_t{0} : (uint64_t{1} << (end & 63)) - 1;
  int word = to >> 6;
  uint64_t chunk = BitsFrom(bits, from) << (to & 63);
  for (;;) {
    if (word == last) {
      out[word] |= chunk & lastMask;
      return;
    }
    out[word] |= chunk;
    ++word;
    chunk = BitsFrom(bits, from + (int64_t{64} * word - to));
  }
}

}  // namespace zv
