// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/distances.h"

#include <map>
#include <random>
#include <utility>

#include "board/position_index.h"
#include "database/distance_bytes.h"

namespace zv {

namespace {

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
    auto sampler = samplers_.find(distance);
    if (sampler == samplers_.end())
      sampler = samplers_.emplace(distance, std::make_unique<DistanceSampler>(*store_, distance)).first;
    return *sampler->second;
  }

  std::unique_ptr<THuf> store_;
  std::map<int, std::unique_ptr<DistanceSampler>> samplers_;
};

class TByteDistances final : public TDistances {
 public:
  explicit TByteDistances(std::span<const uint8_t> bytes) : store_{bytes} {}

  int Distance(int32_t index) const override { return store_.GetValue(index); }
  Analysis Analyze(const TPosition& p) const override { return AnalyzePosition(p, store_); }
  Difficulty Measure(const TPosition& p) const override { return MeasureDifficulty(p, store_); }
  OptimalLineResult Line(const TPosition& p) const override { return OptimalLine(p, store_); }
  std::vector<int64_t> CountPerDistance() const override {
    std::vector<int64_t> counts(MaxPackedDistance + 1, 0);
    for (int32_t index = 0; index < PositionCount; ++index) ++counts[static_cast<std::size_t>(Distance(index))];
    while (counts.size() > 1 && counts.back() == 0) counts.pop_back();
    return counts;
  }
  int64_t CountAt(int distance) override {
    if (distance < 0 || distance > MaxPackedDistance) return 0;
    if (counts_.empty()) counts_ = CountPerDistance();
    return static_cast<std::size_t>(distance) < counts_.size() ? counts_[static_cast<std::size_t>(distance)] : 0;
  }
  std::optional<TPosition> Draw(int distance, Band band, uint64_t seed) override {
    const int64_t total = CountAt(distance);
    if (total == 0) return std::nullopt;
    std::mt19937_64 random(seed);
    constexpr int MaxDraws = 200;  // a band holds about a third of its distance
    for (int draw = 0; draw < MaxDraws; ++draw) {
      int64_t nth = std::uniform_int_distribution<int64_t>(0, total - 1)(random);
      TPosition p;
      for (int32_t index = 0; index < PositionCount; ++index) {
        if (Distance(index) != distance || nth-- > 0) continue;
        UnrankPosition(index, p);
        break;
      }
      if (band == Band::None) return p;
      const Difficulty measured = Measure(p);
      if (measured.ok && measured.band == band) return p;
    }
    return std::nullopt;
  }

 private:
  DistanceBytes store_;
  std::vector<int64_t> counts_;
};

}  // namespace

std::unique_ptr<TDistances> PackedDistances(std::unique_ptr<THuf> store) {
  return std::make_unique<TPackedDistances>(std::move(store));
}

std::unique_ptr<TDistances> ByteDistances(std::span<const uint8_t> bytes) {
  return std::make_unique<TByteDistances>(bytes);
}

}  // namespace zv
