// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the controller reads the distances: the window's packed store
// (THuf, five bits a placement) or the file's own bytes, one a placement,
// as the web page keeps them. Everything the controller asks of the
// database goes through this interface.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "board/position.h"
#include "database/analysis.h"
#include "database/difficulty.h"
#include "database/distance_bytes.h"
#include "database/explore.h"
#include "database/stores.h"

namespace zv {

class TDistances {
 public:
  virtual ~TDistances() = default;

  // The distance of the placement of that index; 0 for any index of a
  // store that holds none.
  virtual int Distance(int32_t index) const = 0;
  virtual Analysis Analyze(const TPosition& p) const = 0;
  virtual Difficulty Measure(const TPosition& p) const = 0;
  virtual OptimalLineResult Line(const TPosition& p) const = 0;
  // How many placements lie at each distance, 0 to the largest.
  virtual std::vector<int64_t> CountPerDistance() const = 0;
  // How many placements lie at exactly `distance`.
  virtual int64_t CountAt(int distance) = 0;
  // A placement drawn among those at exactly `distance` (Band::None: any
  // of them) or in the band at it; none when no draw fell in the band.
  virtual std::optional<TPosition> Draw(int distance, Band band, uint64_t seed) = 0;

  // The packed store behind these distances; nullptr for other kinds.
  virtual const THuf* Packed() const { return nullptr; }
};

std::unique_ptr<TDistances> PackedDistances(std::unique_ptr<THuf> store);

// bytes: PositionCount bytes, the database file's, which must outlive the
// distances. Fewer bytes read as 0 past their end.
std::unique_ptr<TDistances> ByteDistances(std::span<const uint8_t> bytes);
// The same bytes kept outside this program's memory; they must outlive the
// distances.
std::unique_ptr<TDistances> ByteDistances(const OutsideBytes& bytes);

}  // namespace zv
