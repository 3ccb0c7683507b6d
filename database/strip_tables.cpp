// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/strip_tables.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <stdexcept>

#include "board/bits.h"

namespace zv {

// Three passes: group the patterns by piece count with their term in the index, sort each group so
// that a pattern's place is its number, then list the in-strip moves. The moves need the numbering
// finished, since a neighbour may have a higher number than the pattern it is reached from.
StripTables::StripTables() {
  std::array<std::vector<std::pair<int32_t, uint32_t>>, Blocks> byTerm;
  for (uint32_t pattern = 0; pattern < StripPatternCount; ++pattern) {
    const int count = std::popcount(pattern);
    if (count > PiecesInPlacement) continue;
    // The terms of the upper rows depend on how many pieces come before them, and the lower strip
    // holds all the others: with 4 pieces in the pattern, before starts at 6.
    int before = PiecesInPlacement - count;
    int32_t term = 0;
    for (int r = 0; r < 3; ++r) {
      const unsigned rowPattern = pattern >> (BoardFiles * r) & 63u;
      term += RowRank(3 + r, rowPattern, before);
      before += RowPieceCount[rowPattern];
    }
    byTerm[static_cast<std::size_t>(count)].emplace_back(term, pattern);
  }
  number_.assign(StripPatternCount, 0);
  for (int count = 0; count < Blocks; ++count) {
    auto& list = byTerm[static_cast<std::size_t>(count)];
    std::sort(list.begin(), list.end());
    auto& patterns = patterns_[static_cast<std::size_t>(count)];
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Sorted terms must rise by exactly one, so that a number is also the offset from the first
      // term; a gap or a duplicate would break that.
      if (list[i].first != list[0].first + static_cast<int32_t>(i))
        throw std::logic_error("upper strip patterns do not fill their rows");
      patterns.push_back(list[i].second);
      number_[list[i].second] = static_cast<uint16_t>(i);
    }
  }
  for (int count = 0; count < Blocks; ++count) {
    auto& first = firstNeighbour_[static_cast<std::size_t>(count)];
    auto& neighbours = neighbours_[static_cast<std::size_t>(count)];
    for (const uint32_t pattern : patterns_[static_cast<std::size_t>(count)]) {
      first.push_back(static_cast<uint32_t>(neighbours.size()));
      const PlacementSet s = pattern;
      const PlacementSet empty = LowerStrip & ~s;
      const auto add = [&](PlacementSet next) { neighbours.push_back(number_[LowerPattern(next)]); };
      // 3 << b toggles b and b + 1, which moves the piece one file over; the file mask keeps a
      // piece at a row's end from wrapping into the next row.
      for (PlacementSet b = s & ~FileHSet & (empty >> 1); b != 0;) add(s ^ (PlacementSet{3} << PopLowestBit(b)));
      for (PlacementSet b = s & ~FileCSet & (empty << 1); b != 0;) add(s ^ (PlacementSet{3} << (PopLowestBit(b) - 1)));
      // 65 is bits 0 and 6, a square and the one a rank above: a piece on 2 moves to 8 by 65 << 2.
      // Since empty holds lower squares only, no step leaves the strip.
      for (PlacementSet b = s & (empty >> BoardFiles); b != 0;) add(s ^ (PlacementSet{65} << PopLowestBit(b)));
      for (PlacementSet b = s & (empty << BoardFiles); b != 0;)
        add(s ^ (PlacementSet{65} << (PopLowestBit(b) - BoardFiles)));
      for (PlacementSet pieces = s; pieces != 0;) {
        const int from = PopLowestBit(pieces);
        for (PlacementSet ends = JumpLandings(s, from, LowerStrip); ends != 0;)
          add(s ^ SquareBit(from) ^ SquareBit(PopLowestBit(ends)));
      }
    }
    // The closing entry ends the last pattern's list: Neighbours reads first[number + 1] for that
    // one too.
    first.push_back(static_cast<uint32_t>(neighbours.size()));
  }
}

namespace {

// The runs between the upper patterns of `pieces` pieces without `square`
// and those with it, one for each part below `square` that holds every
// square of `below`.
std::vector<CrossRun> RunsTogglingSquare(const StripTables& strips, int square, int pieces, uint32_t below) {
  struct Span {
    int32_t firstWithout = INT32_MAX, lastWithout = -1, firstWith = INT32_MAX, count = 0, shift = 0;
  };
  std::vector<Span> spans(std::size_t{1} << square);
  for (int n = 0; n < strips.Count(pieces); ++n) {
    const uint32_t pattern = strips.Pattern(pieces, n);
    if ((pattern >> square & 1) != 0 || (pattern & below) != below) continue;
    Span& span = spans[pattern & ((1u << square) - 1)];
    const int32_t with = strips.Number(pattern | 1u << square);
    if (span.count == 0) span.shift = with - n;
    if (with - n != span.shift) throw std::logic_error("upper strip patterns do not pair up in runs");
    span.firstWithout = std::min(span.firstWithout, n);
    span.lastWithout = std::max(span.lastWithout, n);
    span.firstWith = std::min(span.firstWith, with);
    ++span.count;
  }
  std::vector<CrossRun> runs;
  for (const Span& span : spans) {
    if (span.count == 0) continue;
    // Numbers 40 to 49 make a run only if the span counted 10 patterns. The constant shift checked
    // above carries the result over to the side with the square.
    if (span.lastWithout - span.firstWithout + 1 != span.count)
      throw std::logic_error("upper strip patterns do not pair up in runs");
    runs.push_back({span.firstWithout, span.firstWith, span.count});
  }
  return runs;
}

}  // namespace

CrossRuns::CrossRuns(const StripTables& strips) {
  // The count stops at 9 pieces, because the side with f taken has one more and a placement holds
  // 10.
  for (int f = 0; f < BoardFiles; ++f)
    for (int pieces = 0; pieces < PiecesInPlacement; ++pieces)
      runs_[static_cast<std::size_t>(f)][static_cast<std::size_t>(pieces)] = RunsTogglingSquare(strips, f, pieces, 0);
}

HopsOverRank6::HopsOverRank6(const StripTables& strips) {
  for (int pieces = 0; pieces < Blocks; ++pieces) {
    const auto words = static_cast<std::size_t>((strips.Count(pieces) + 63) / 64);
    // The bitsets for f < RunFiles stay empty; the runs below serve those files.
    for (int f = RunFiles; f < BoardFiles; ++f) {
      auto& up = up_[static_cast<std::size_t>(pieces)][static_cast<std::size_t>(f)];
      auto& down = down_[static_cast<std::size_t>(pieces)][static_cast<std::size_t>(f)];
      up.assign(words, 0);
      down.assign(words, 0);
      for (int n = 0; n < strips.Count(pieces); ++n) {
        const uint32_t pattern = strips.Pattern(pieces, n);
        if ((pattern >> f & 1) == 0) continue;
        auto& sides = (pattern >> (BoardFiles + f) & 1) == 0 ? up : down;
        sides[static_cast<std::size_t>(n) / 64] |= uint64_t{1} << (n % 64);
      }
    }
  }
  // Square f lies below 6 + f, so it is taken or free throughout a span, and the mask drops the
  // spans where it is free. For 0 pieces the list is therefore empty.
  for (int f = 0; f < RunFiles; ++f)
    for (int pieces = 0; pieces < PiecesInPlacement; ++pieces)
      runs_[static_cast<std::size_t>(f)][static_cast<std::size_t>(pieces)] =
          RunsTogglingSquare(strips, BoardFiles + f, pieces, 1u << f);
}

}  // namespace zv
