// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/verify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/moves.h"
#include "board/placement_set.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "full_build.h"
#include "squares.h"

namespace zv {
namespace {

bool AnyFaultMentions(const VerifyReport& report, const std::string& text) {
  return std::any_of(report.faults.begin(), report.faults.end(),
                     [&](const std::string& fault) { return fault.find(text) != std::string::npos; });
}

std::string AllFaults(const VerifyReport& report) {
  std::string all;
  for (const std::string& fault : report.faults) all += fault + "\n";
  return all;
}

TEST(Verify, RejectsDataOfTheWrongSizeAtOnce) {
  for (uint64_t size : {uint64_t{0}, uint64_t{1000}, static_cast<uint64_t>(PositionCount) + 1}) {
    std::vector<uint8_t> data(std::max<uint64_t>(size, 1));
    const VerifyReport report = VerifyDistances(data.data(), size, {});
    EXPECT_FALSE(report.ok);
    ASSERT_EQ(report.faults.size(), 1u);
    EXPECT_NE(report.faults[0].find(std::to_string(size) + " bytes"), std::string::npos) << report.faults[0];
  }
}

class VerifyFullBuild : public OnFullBuild {};

// The placements and all their neighbours.
std::vector<int32_t> WithNeighbours(const std::vector<int32_t>& indices) {
  std::vector<int32_t> all = indices;
  for (const int32_t index : indices)
    for (const PlacementSet next : DistinctSuccessors(UnrankPlacement(index))) all.push_back(RankPlacement(next));
  return all;
}

// The rule, placement by placement over all its neighbours: the fault count
// of each placement, 0 or 1.
bool FaultyByThePlainRule(const std::vector<uint8_t>& bytes, int32_t index) {
  const int d = bytes[static_cast<std::size_t>(index)];
  if (d > MaxPackedDistance) return true;
  if (index == GoalIndex) return d != 0;
  if (d == 0) return true;
  int lowest = 256;
  auto moves = std::make_unique<TMoveList>();
  GenerateSuccessors(Unranked(index), *moves);
  for (const TPosition& next : *moves)
    lowest = std::min<int>(lowest, bytes[static_cast<std::size_t>(RankPosition(next))]);
  return lowest != d - 1;
}

// Bytes moved up and down at random.
std::vector<int32_t> DamageAtRandom(std::vector<uint8_t>& bytes, int count, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<int32_t> touched;
  for (int i = 0; i < count; ++i) {
    const auto index = static_cast<int32_t>(random() % PositionCount);
    const int change = static_cast<int>(random() % 5) - 2;  // -2..2
    const int value = std::clamp(bytes[static_cast<std::size_t>(index)] + change, 0, 33);
    bytes[static_cast<std::size_t>(index)] = static_cast<uint8_t>(value);
    touched.push_back(index);
  }
  return touched;
}

// The one check of the whole built file, with a few bytes changed: every
// placement away from them passes, and around them the walk finds exactly
// the faults of the plain rule.
TEST_F(VerifyFullBuild, PassesTheBuiltFileButForTheChangedBytes) {
  SKIP_IF_FULL_VERIFY_TOO_SLOW();
  std::vector<uint8_t> damaged = build->file;
  std::vector<int32_t> touched = DamageAtRandom(damaged, 40, 7);
  // The first and last placements, and the goal.
  for (const int32_t index : {0, 1, GoalIndex, PositionCount - 1}) {
    damaged[static_cast<std::size_t>(index)] = static_cast<uint8_t>(damaged[static_cast<std::size_t>(index)] + 1);
    touched.push_back(index);
  }
  const std::vector<int32_t> around = WithNeighbours(touched);
  std::set<int32_t> expected;
  for (const int32_t index : around)
    if (FaultyByThePlainRule(damaged, index)) expected.insert(index);

  int reports = 0;
  VerifyOptions options;
  options.maxFaults = 1 << 20;
  options.onProgress = [&](double fraction) {
    EXPECT_GE(fraction, 0.0);
    EXPECT_LE(fraction, 1.0);
    ++reports;
  };
  const VerifyReport report = VerifyDistances(damaged.data(), damaged.size(), options);
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.faultCount, expected.size()) << AllFaults(report);
  ASSERT_EQ(report.faults.size(), expected.size());
  auto named = expected.begin();
  for (const std::string& fault : report.faults) {
    EXPECT_TRUE(fault.find("index " + std::to_string(*named) + " (") != std::string::npos) << fault;
    ++named;
  }
  std::vector<int64_t> counts(34);
  for (const uint8_t byte : damaged) ++counts[byte];
  EXPECT_EQ(report.countPerDistance, std::vector<int64_t>(counts.begin(), counts.begin() + report.maxDistance + 1));
  EXPECT_EQ(report.checked, static_cast<uint64_t>(PositionCount));
  EXPECT_GT(reports, 0);
  RecordProperty("verify_seconds", std::to_string(report.seconds));
}

// Damaged placements are named, and so are their neighbours that now see a
// neighbour too low: only those placements are checked, not the whole file.
TEST_F(VerifyFullBuild, NamesEachDamagedPlacement) {
  std::vector<uint8_t> damaged = build->file;
  const int32_t farthest = RankPosition(build->result.lastPosition);
  const int maxDistance = build->file[static_cast<std::size_t>(farthest)];
  const int32_t middle = 123456789;
  const int32_t secondZero = 200000000;
  struct Case {
    int32_t index;
    uint8_t value;
    std::string expected;  // in the fault that names the index
  };
  const Case cases[] = {
      // Too low for its neighbours: it has none at value - 1.
      {farthest, static_cast<uint8_t>(maxDistance - 3), "but no neighbour has distance"},
      {middle, 40, "distance 40 is above 31"},
      {secondZero, 0, "only the goal is at distance 0"},
      {GoalIndex, 1, "the goal"},
  };
  std::vector<int32_t> indices;
  for (const Case& c : cases) {
    damaged[static_cast<std::size_t>(c.index)] = c.value;
    indices.push_back(c.index);
  }

  VerifyOptions options;
  options.maxFaults = 1000;
  options.only = WithNeighbours(indices);
  const VerifyReport report = VerifyDistances(damaged.data(), damaged.size(), options);
  EXPECT_FALSE(report.ok);
  for (const Case& c : cases) {
    const std::string named = "index " + std::to_string(c.index) + " (" + SquaresText(Unranked(c.index)) + ")";
    EXPECT_TRUE(std::any_of(report.faults.begin(), report.faults.end(),
                            [&](const std::string& fault) {
                              return fault.find(named) != std::string::npos &&
                                     fault.find(c.expected) != std::string::npos;
                            }))
        << named << " / " << c.expected << "\n"
        << AllFaults(report);
  }
  // The neighbours of the lowered placement now see it below their distance
  // minus one.
  EXPECT_TRUE(AnyFaultMentions(report, "but its neighbour index " + std::to_string(farthest)));
  EXPECT_GE(report.faultCount, std::size(cases));
  int64_t checked = 0;
  for (const int64_t count : report.countPerDistance) checked += count;
  EXPECT_LE(checked, static_cast<int64_t>(options.only.size()));
}

// Bytes moved up and down at random, and the placements around them checked
// both ways: the run-by-run walk finds exactly the faults of the plain rule.
TEST_F(VerifyFullBuild, FindsTheFaultsOfThePlainRuleAroundRandomDamage) {
  std::vector<uint8_t> damaged = build->file;
  std::vector<int32_t> touched = DamageAtRandom(damaged, 300, 11);
  // Some whole runs too, with their first and last placements.
  for (const int32_t index : {0, 1, 2, GoalIndex, PositionCount - 2, PositionCount - 1}) touched.push_back(index);
  const std::vector<int32_t> checked = WithNeighbours(touched);

  VerifyOptions options;
  options.maxFaults = 1 << 20;
  options.only = checked;
  const VerifyReport report = VerifyDistances(damaged.data(), damaged.size(), options);
  std::set<int32_t> distinct(checked.begin(), checked.end());
  uint64_t expected = 0;
  for (const int32_t index : distinct) expected += FaultyByThePlainRule(damaged, index) ? 1 : 0;
  EXPECT_GT(expected, 0u);
  EXPECT_EQ(report.faultCount, expected) << AllFaults(report);
  int64_t counted = 0;
  for (const int64_t count : report.countPerDistance) counted += count;
  EXPECT_EQ(counted, static_cast<int64_t>(distinct.size()));
  EXPECT_EQ(report.checked, distinct.size());
}

TEST_F(VerifyFullBuild, RejectsATruncatedCopy) {
  const VerifyReport report = VerifyDistances(build->file.data(), build->file.size() - 1, {});
  EXPECT_FALSE(report.ok);
  EXPECT_TRUE(AnyFaultMentions(report, std::to_string(PositionCount - 1) + " bytes")) << AllFaults(report);
}

}  // namespace
}  // namespace zv
