#pragma once

// Successors of a position as whole records, in a fixed order that the
// analysis table starts from: all steps (start cell ascending; +1, -1, +7, -7),
// then every hop of every jump chain (start cell ascending; depth-first,
// pre-order; +1, +7, -1, -7 at each landing square). A chain may stop after any
// hop, so each hop is its own entry; chains ending on the same square are kept
// as separate, equal entries.

#include <array>
#include <cstdint>
#include <string>

#include "board/position.h"

namespace zv {

// Called when an entry would not fit the list, with the index of the position
// whose successors were being generated. Ten pieces never need more than 820
// entries, so only records with more pieces can reach it.
struct MoveOverflowHandler {
  void (*report)(void* context, int32_t positionIndex) = nullptr;
  void* context = nullptr;
};

class TMoveList {
 public:
  static constexpr int Capacity = 1000;

  int MoveCount = 0;

  void Clear() { MoveCount = 0; }
  int size() const { return MoveCount; }
  const TPosition& operator[](int k) const { return entries_[static_cast<std::size_t>(k)]; }
  TPosition& operator[](int k) { return entries_[static_cast<std::size_t>(k)]; }
  const TPosition* begin() const { return entries_.data(); }
  const TPosition* end() const { return entries_.data() + MoveCount; }

  // Copies the position into a new last entry; nullptr when the list is full.
  TPosition* Append(const TPosition& p) {
    if (MoveCount == Capacity) return nullptr;
    TPosition* entry = &entries_[static_cast<std::size_t>(MoveCount++)];
    *entry = p;
    return entry;
  }

 private:
  std::array<TPosition, Capacity> entries_;
};

void GenerateSteps(const TPosition& p, TMoveList& Moves, const MoveOverflowHandler& onOverflow = {});
void GenerateJumps(const TPosition& p, TMoveList& Moves, const MoveOverflowHandler& onOverflow = {});

// Clears the list, then steps followed by jumps.
void GenerateSuccessors(const TPosition& p, TMoveList& Moves, const MoveOverflowHandler& onOverflow = {});

// "c3c4", "d5f5": origin then destination; "??" when either is missing.
std::string MoveText(const TPosition& before, const TPosition& after);

}  // namespace zv
