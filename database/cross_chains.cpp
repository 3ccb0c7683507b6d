// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/cross_chains.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace zv {

namespace {

// The squares of a small graph reached from `start` by hops along `edges`
// (pairs of squares, each usable when its bit of `usable` is set) onto the
// squares of `empty`.
unsigned Reach(unsigned start, unsigned empty, const std::vector<std::pair<int, int>>& edges, unsigned usable) {
  unsigned reached = start;
  for (unsigned grown = start; grown != 0;) {
    unsigned next = 0;
    for (std::size_t e = 0; e < edges.size(); ++e) {
      if ((usable >> e & 1u) == 0) continue;
      const auto [a, b] = edges[e];
      if ((reached >> a & 1u) != 0) next |= 1u << b;
      if ((reached >> b & 1u) != 0) next |= 1u << a;
    }
    grown = next & empty & ~reached;
    reached |= grown;
  }
  return reached;
}

// One side of a class for one key: each piece's reach inside the side (with
// its own square), and what is reachable inside it from each set of the
// squares next to the hops across ("ports": S_i, or N_i).
struct Side {
  std::array<unsigned, 6> reach{};
  std::array<unsigned, 8> reachOfPorts{};
};

Side MakeSide(unsigned pieces, unsigned squares, unsigned usable, const std::vector<std::pair<int, int>>& edges) {
  Side side;
  const unsigned empty = ~pieces & ((1u << squares) - 1);
  for (unsigned j = 0; j < squares; ++j)
    if ((pieces >> j & 1u) != 0) side.reach[j] = Reach(1u << j, empty, edges, usable);
  for (unsigned ports = 0; ports < 8; ++ports)
    side.reachOfPorts[ports] = (ports & empty) != 0 ? Reach(ports & empty, empty, edges, usable) : 0;
  return side;
}

// The table keeps G's keys with the far rank's bits first: a row's
// consecutive columns mostly differ in the far rank of the upper strip
// (rank 8), so that their lookups share a cache line.
unsigned FarRankFirst(unsigned gKey) { return (gKey & ~1023u) | (gKey & 31u) << 5 | (gKey >> 5 & 31u); }

}  // namespace

CrossChains::CrossChains() {
  // [2 * phase + (0 odd ranks, 1 even)][the class's square 0-8]: the board's square.
  std::array<std::array<int, 9>, 4> squares{};
  for (std::size_t phase = 0; phase < 2; ++phase) {
    for (unsigned pattern = 0; pattern < 64; ++pattern) {
      unsigned key = 0;
      for (unsigned j = 0; j < 3; ++j) key |= (pattern >> (phase + 2 * j) & 1u) << j;
      nodeBits_[phase][pattern] = static_cast<uint8_t>(key);
      for (unsigned j = 0; j < 2; ++j) key |= (pattern >> (phase + 2 * j + 1) & 1u) << (3 + j);
      rowKey_[phase][pattern] = static_cast<uint8_t>(key);
    }
    for (std::size_t j = 0; j < 3; ++j) {
      const auto square = [&](int rank) { return BoardFiles * rank + static_cast<int>(phase + 2 * j); };
      squares[2 * phase][j] = square(1);
      squares[2 * phase][3 + j] = square(3);
      squares[2 * phase][6 + j] = square(5);
      squares[2 * phase + 1][j] = square(4);
      squares[2 * phase + 1][3 + j] = square(2);
      squares[2 * phase + 1][6 + j] = square(0);
    }
    // Odd ranks: G on ranks 6 and 8 over rank 7. Even ranks: S on rank 7 over rank 6.
    for (unsigned pattern = 0; pattern < 64; ++pattern) {
      upperParts_[0][pattern] |= uint64_t{rowKey_[phase][pattern]} << (13 * phase + 5) |
                                 uint64_t{nodeBits_[phase][pattern]} << (32 + 8 * phase + 5);
      upperParts_[1][pattern] |= uint64_t{nodeBits_[phase][pattern]} << (13 * phase + 10) |
                                 uint64_t{rowKey_[phase][pattern]} << (32 + 8 * phase);
      upperParts_[2][pattern] |= uint64_t{rowKey_[phase][pattern]} << (13 * phase);
    }
  }
  for (std::size_t c = 0; c < 4; ++c)
    for (unsigned from = 0; from < 9; ++from)
      for (unsigned to = 0; to < 9; ++to) {
        Change& change = changes_[c][from << 4 | to];
        for (const int square : {squares[c][from], squares[c][to]}) {
          if (square < StripSquares)
            change.lower ^= 1u << square;
          else
            change.upper ^= 1u << (square - StripSquares);
        }
        const bool fromLower = squares[c][from] < StripSquares;
        const bool toLower = squares[c][to] < StripSquares;
        change.blockStep = fromLower == toLower ? 0 : toLower ? 1 : -1;
      }
  // S: three squares in a row, hops between neighbours over key bits 3-4.
  const std::vector<std::pair<int, int>> sEdges = {{0, 1}, {1, 2}};
  std::vector<Side> sSides;
  for (unsigned key = 0; key < 256; ++key) sSides.push_back(MakeSide(key & 7u, 3, key >> 3 & 3u, sEdges));
  // G: N_0..N_2 (bits 0-2) and F_0..F_2 (bits 3-5), hops along N over key
  // bits 3-4, along F over bits 8-9, and from N_j to F_j over bit 10 + j.
  const std::vector<std::pair<int, int>> gEdges = {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {0, 3}, {1, 4}, {2, 5}};
  std::vector<Side> gSides;
  for (unsigned key = 0; key < 8192; ++key)
    gSides.push_back(MakeSide((key & 7u) | (key >> 5 & 7u) << 3, 6,
                              (key >> 3 & 3u) | (key >> 8 & 3u) << 2 | (key >> 10 & 7u) << 4, gEdges));

  lists_.assign(std::size_t{1} << 21, 0);
  listStart_ = {0, 0};
  // The lists seen so far, by their bytes (at most 15 moves, then the count),
  // in an open-addressed table far larger than the some five thousand kinds.
  using Packed = std::array<uint64_t, 2>;
  constexpr std::size_t Slots = std::size_t{1} << 15;
  std::vector<std::pair<Packed, uint16_t>> seen(Slots, {Packed{}, uint16_t{0}});
  std::size_t kinds = 0;
  std::string list;
  for (unsigned sKey = 0; sKey < 256; ++sKey) {
    const Side& sSide = sSides[sKey];
    const unsigned sPieces = sKey & 7u;
    const unsigned mu = sKey >> 5;
    for (unsigned gKey = 0; gKey < 8192; ++gKey) {
      const unsigned nPieces = gKey & 7u;
      if ((mu & ~(sPieces & nPieces)) == 0) continue;  // no hop across has a free end
      const Side& gSide = gSides[gKey];
      const unsigned gPieces = nPieces | (gKey >> 5 & 7u) << 3;
      // Back and forth over the hops across until nothing new is reached:
      // up from S's squares to N's over an occupied mu_i onto an empty N_i,
      // down from N's onto an empty S_i.
      const auto spread = [&](unsigned& sReach, unsigned& gReach) {
        for (;;) {
          const unsigned g = gReach | gSide.reachOfPorts[sReach & mu & ~nPieces];
          const unsigned s = sReach | sSide.reachOfPorts[g & 7u & mu & ~sPieces];
          if (g == gReach && s == sReach) return;
          gReach = g;
          sReach = s;
        }
      };
      list.clear();
      const auto add = [&](unsigned from, unsigned sEnds, unsigned gEnds) {
        for (unsigned j = 0; j < 3; ++j)
          if ((sEnds >> j & 1u) != 0) list.push_back(static_cast<char>(from << 4 | j));
        for (unsigned j = 0; j < 6; ++j)
          if ((gEnds >> j & 1u) != 0) list.push_back(static_cast<char>(from << 4 | (3 + j)));
      };
      for (unsigned j = 0; j < 3; ++j) {
        if ((sPieces >> j & 1u) == 0) continue;
        const unsigned inside = sSide.reach[j];
        if ((inside & mu & ~nPieces) == 0) continue;  // no hop up from its reach
        unsigned sReach = inside;
        unsigned gReach = 0;
        spread(sReach, gReach);
        add(j, sReach & ~inside, gReach & ~(mu & 1u << j));  // less N_j: the single hop over mu_j
      }
      for (unsigned j = 0; j < 6; ++j) {
        if ((gPieces >> j & 1u) == 0) continue;
        const unsigned inside = gSide.reach[j];
        if ((inside & mu & ~sPieces) == 0) continue;  // no hop down from its reach
        unsigned sReach = 0;
        unsigned gReach = inside;
        spread(sReach, gReach);
        add(3 + j, sReach & ~(mu & 1u << j & 7u), gReach & ~inside);  // less S_j: the single hop over mu_j
      }
      if (list.empty()) continue;
      if (list.size() > 15) throw std::logic_error("a class with more than 15 chains across the cut");
      Packed packed{0, uint64_t{list.size()} << 56};
      for (std::size_t i = 0; i < list.size(); ++i)
        packed[i / 8] |= uint64_t{static_cast<uint8_t>(list[i])} << (8 * (i % 8));
      std::size_t slot =
          static_cast<std::size_t>((packed[0] * 0x9E3779B97F4A7C15ull ^ packed[1]) * 0xC2B2AE3D27D4EB4Full >> 49);
      while (seen[slot].second != 0 && seen[slot].first != packed) slot = (slot + 1) % Slots;
      if (seen[slot].second == 0) {
        if (++kinds >= Slots / 2) throw std::logic_error("too many kinds of chains across the cut");
        moves_.insert(moves_.end(), list.begin(), list.end());
        if (moves_.size() >= 0xFFFF) throw std::logic_error("too many chains across the cut");
        listStart_.push_back(static_cast<uint16_t>(moves_.size()));
        seen[slot] = {packed, static_cast<uint16_t>(kinds)};
      }
      lists_[sKey << 13 | FarRankFirst(gKey)] = seen[slot].second;
    }
  }
  listsByG_.assign(lists_.size(), 0);
  for (std::size_t sKey = 0; sKey < 256; ++sKey)
    for (std::size_t gKey = 0; gKey < 8192; ++gKey) listsByG_[gKey << 8 | sKey] = lists_[sKey << 13 | gKey];
}

}  // namespace zv
