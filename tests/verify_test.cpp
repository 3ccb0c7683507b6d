#include "database/verify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/moves.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "full_build.h"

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

class VerifyFullBuild : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_IF_FULL_VERIFY_TOO_SLOW();
    build = &SharedFullBuild();
    ASSERT_EQ(build->file.size(), static_cast<std::size_t>(PositionCount));
  }
  const FullBuild* build = nullptr;
};

TEST_F(VerifyFullBuild, PassesOnTheBuiltDatabase) {
  int reports = 0;
  VerifyOptions options;
  options.onProgress = [&](double fraction) {
    EXPECT_GE(fraction, 0.0);
    EXPECT_LE(fraction, 1.0);
    ++reports;
  };
  const VerifyReport report = VerifyDistances(build->file.data(), build->file.size(), options);
  EXPECT_TRUE(report.ok) << AllFaults(report);
  EXPECT_EQ(report.faultCount, 0u);
  EXPECT_EQ(report.countPerDistance, build->result.countPerDistance);
  EXPECT_EQ(report.maxDistance, static_cast<int>(build->result.countPerDistance.size()) - 1);
  EXPECT_GT(reports, 0);
  RecordProperty("verify_seconds", std::to_string(report.seconds));
}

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
  for (const Case& c : cases) damaged[static_cast<std::size_t>(c.index)] = c.value;

  VerifyOptions options;
  options.maxFaults = 1000;
  const VerifyReport report = VerifyDistances(damaged.data(), damaged.size(), options);
  EXPECT_FALSE(report.ok);
  for (const Case& c : cases) {
    TPosition position;
    UnrankPosition(c.index, position);
    const std::string named = "index " + std::to_string(c.index) + " (" + SquaresText(position) + ")";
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
}

TEST_F(VerifyFullBuild, RejectsATruncatedCopy) {
  const VerifyReport report = VerifyDistances(build->file.data(), build->file.size() - 1, {});
  EXPECT_FALSE(report.ok);
  EXPECT_TRUE(AnyFaultMentions(report, std::to_string(PositionCount - 1) + " bytes")) << AllFaults(report);
}

}  // namespace
}  // namespace zv
