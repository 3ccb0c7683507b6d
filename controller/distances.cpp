// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/distances.h"

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <utility>

#include "board/position_index.h"
#include "database/distance_bytes.h"

namespace zv {

namespace {

// Answers questions about distances from two kinds of store behind one interface: an owned packed
// THuf, or one byte a placement, borrowed from memory or reached through OutsideBytes. Both
// classes hand analysis, difficulty and optimal lines to the database functions and differ in how
// they count and draw. The packed one keeps a sampler for each distance asked for; the byte one
// counts the values once, then draws a random ordinal and looks for the placement that has it.
// Both fill these caches without a lock, even the const CountPerDistance of the byte one.
class TPackedDistances final : public TDistances {
 public:
  explicit TPackedDistances(std::unique_ptr<THuf> store) : store_(std::move(store)) {}

  int Distance(int32_t index) const override { return store_->GetValue(index); }
  Analysis Analyze(const TPosition& p) const override { return AnalyzePosition(p, store_.get()); }
  Difficulty Measure(const TPosition& p) const override { return MeasureDifficulty(p, *store_); }
  OptimalLineResult Line(const TPosition& p) const override { return OptimalLine(p, *store_); }
  std::vector<int64_t> CountPerDistance() const override { return zv::CountPerDistance(*store_); }
  int64_t CountAt(int distance) override { return Sampler(distance).Count(); }
  std::optional<TPosition> Draw(int distance, Band band, uint64_t seed) override {
    const DistanceSampler& sampler = Sampler(distance);
    if (band == Band::None) {
      const RandomPlacementResult drawn = sampler.Draw(seed);
      if (!drawn.ok) return std::nullopt;
      return drawn.position;
    }
    const BandDrawResult drawn = RandomPlacementInBand(sampler, band, seed, *store_);
    if (!drawn.ok) return std::nullopt;
    return drawn.position;
  }
  const THuf* Packed() const override { return store_.get(); }

 private:
  // The placements at a distance are counted once.
  const DistanceSampler& Sampler(int distance) {
    // The returned reference stays good while other distances are added: map nodes do not move,
    // and each sampler has its own allocation.
    auto sampler = samplers_.find(distance);
    if (sampler == samplers_.end())
      sampler = samplers_.emplace(distance, std::make_unique<DistanceSampler>(*store_, distance)).first;
    return *sampler->second;
  }

  std::unique_ptr<THuf> store_;
  // Declared after store_, so destroyed before it: the samplers are built from *store_.
  std::map<int, std::unique_ptr<DistanceSampler>> samplers_;
};

class TByteDistances final : public TDistances {
 public:
  explicit TByteDistances(DistanceBytes store) : store_{store} {}

  int Distance(int32_t index) const override { return store_.GetValue(index); }
  Analysis Analyze(const TPosition& p) const override { return AnalyzePosition(p, store_); }
  Difficulty Measure(const TPosition& p) const override { return MeasureDifficulty(p, store_); }
  OptimalLineResult Line(const TPosition& p) const override { return OptimalLine(p, store_); }
  // Counted once: the bytes do not change.
  std::vector<int64_t> CountPerDistance() const override {
    // Empty can stand for "not counted yet" because a finished count has at least one entry: the
    // trimming below stops at size 1.
    if (!counts_.empty()) return counts_;
    const std::size_t size = HeldSize();
    const std::array<int64_t, 256> perValue =
        store_.outside != nullptr ? store_.outside->CountValues() : CountValues(store_.bytes.first(size));
    std::vector<int64_t> counts(MaxPackedDistance + 1, 0);
    for (int value = 0; value < 256; ++value)
      counts[static_cast<std::size_t>(value <= MaxPackedDistance ? value : 0)] +=
          perValue[static_cast<std::size_t>(value)];
    counts[0] += PositionCount - static_cast<int64_t>(size);  // missing bytes read 0
    while (counts.size() > 1 && counts.back() == 0) counts.pop_back();
    counts_ = counts;
    return counts;
  }
  int64_t CountAt(int distance) override {
    const std::vector<int64_t> counts = CountPerDistance();
    // A negative distance, or one past the largest that occurs, counts as 0 placements.
    return distance >= 0 && static_cast<std::size_t>(distance) < counts.size()
               ? counts[static_cast<std::size_t>(distance)]
               : 0;
  }
  std::optional<TPosition> Draw(int distance, Band band, uint64_t seed) override {
    const int64_t total = CountAt(distance);
    // With no placements the range below would be 0 to -1, which the distribution does not allow.
    if (total == 0) return std::nullopt;
    std::mt19937_64 random(seed);
    // The limit ends the search when the band is empty at this distance. At a third a draw, 200
    // misses in a row have a chance of about 10^-35.
    constexpr int MaxDraws = 200;  // a band holds about a third of its distance
    for (int draw = 0; draw < MaxDraws; ++draw) {
      const int64_t nth = std::uniform_int_distribution<int64_t>(0, total - 1)(random);
      TPosition p;
      UnrankPosition(NthIndexAt(distance, nth), p);
      if (band == Band::None) return p;
      const Difficulty measured = Measure(p);
      if (measured.ok && measured.band == band) return p;
    }
    return std::nullopt;
  }

 private:
  // Bytes past PositionCount are ignored, so neither the counts nor the draws reach an index that
  // is no placement.
  std::size_t HeldSize() const { return std::min<std::size_t>(store_.Size(), PositionCount); }

  static std::array<int64_t, 256> CountValues(std::span<const uint8_t> bytes) {
    std::array<std::array<int64_t, 256>, 4> tables{};  // four, so that neighbours do not wait on each other
    // Bytes 0, 4, 8 go to the first table, 1, 5, 9 to the second, and so on; the sums below put
    // them together again.
    for (std::size_t i = 0; i < bytes.size(); ++i) ++tables[i % 4][bytes[i]];
    std::array<int64_t, 256> counts{};
    for (const auto& table : tables)
      for (std::size_t value = 0; value < 256; ++value) counts[value] += table[value];
    return counts;
  }

  // The index of the nth placement at distance, counting whole blocks first.
  int32_t NthIndexAt(int distance, int64_t nth) const {
    // The cast loses nothing: Draw comes here only after CountAt gave more than 0, which keeps
    // distance within a byte's values.
    const auto value = static_cast<uint8_t>(distance);
    if (store_.outside != nullptr) {
      const int64_t index = store_.outside->NthIndexOf(value, nth);
      return index >= 0 && index < PositionCount ? static_cast<int32_t>(index) : 0;
    }
    constexpr std::size_t Block = 1 << 16;
    const std::size_t size = HeldSize();
    for (std::size_t first = 0; first < size; first += Block) {
      const std::span<const uint8_t> block = store_.bytes.subspan(first, std::min(Block, size - first));
      const auto inBlock = static_cast<int64_t>(std::count(block.begin(), block.end(), value));
      // nth counts from 0. With nth = 70 and 50 matches in the first block, the block is skipped
      // and nth becomes 20, the 21st match of what follows.
      if (nth >= inBlock) {
        nth -= inBlock;
        continue;
      }
      // nth goes down only at matching bytes, since && stops at the others; the match that finds
      // it at 0 is the one wanted.
      for (std::size_t k = 0; k < block.size(); ++k)
        if (block[k] == value && nth-- == 0) return static_cast<int32_t>(first + k);
    }
    return 0;
  }

  DistanceBytes store_;
  mutable std::vector<int64_t> counts_;
};

}  // namespace

std::unique_ptr<TDistances> PackedDistances(std::unique_ptr<THuf> store) {
  return std::make_unique<TPackedDistances>(std::move(store));
}

std::unique_ptr<TDistances> ByteDistances(std::span<const uint8_t> bytes) {
  return std::make_unique<TByteDistances>(DistanceBytes{bytes});
}

std::unique_ptr<TDistances> ByteDistances(const OutsideBytes& bytes) {
  return std::make_unique<TByteDistances>(DistanceBytes{{}, &bytes});
}

}  // namespace zv
