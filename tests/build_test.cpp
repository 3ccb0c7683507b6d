// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/build.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>

#include "board/moves.h"
#include "board/placement_set.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "full_build.h"
#include "plain_search.h"
#include "sha256.h"
#include "temp_dir.h"

namespace zv {
namespace {

// The first levels of the plain search: index -> distance.
std::map<int32_t, int> PlainLevelsMap(int levels) {
  const PlainSearch search = PlainLevels(levels, UnreachedMark);
  std::map<int32_t, int> distance;
  // Keeps only the positions reached, so the size of the map is the number of positions within the
  // given number of moves.
  for (std::size_t i = 0; i < search.bytes.size(); ++i)
    if (search.bytes[i] != UnreachedMark) distance.emplace(static_cast<int32_t>(i), search.bytes[i]);
  return distance;
}

// Reads the caption "Создание базы (" level "): " percent "%   " h:mm:ss, with
// exactly two decimals and two-digit minutes and seconds; -1 if it differs.
int LevelOfCaption(std::string_view caption) {
  // Takes the whole run of digits, then returns it only if its length is in range. Since least is
  // 1 or more in each call, an empty result can only mean a mismatch. The cast to unsigned char
  // keeps isdigit defined for the bytes of the Cyrillic text.
  const auto digits = [&caption](std::size_t least, std::size_t most) {
    std::size_t n = 0;
    while (n < caption.size() && std::isdigit(static_cast<unsigned char>(caption[n]))) ++n;
    const std::string_view taken = caption.substr(0, n);
    caption.remove_prefix(n);
    return n >= least && n <= most ? std::string(taken) : std::string();
  };
  // Drops the text from the front of the caption only when it matches.
  const auto literal = [&caption](std::string_view text) {
    if (caption.substr(0, text.size()) != text) return false;
    caption.remove_prefix(text.size());
    return true;
  };
  if (!literal("Создание базы (")) return -1;
  const std::string level = digits(1, 2);
  // Each call eats its part of the caption, so the order of the operands is the order of the
  // format, and || stops at the first mismatch. The final empty() refuses anything after the
  // seconds.
  if (level.empty() || !literal("): ") || digits(1, 3).empty() || !literal(".") || digits(2, 2).empty() ||
      !literal("%   ") || digits(1, 3).empty() || !literal(":") || digits(2, 2).empty() || !literal(":") ||
      digits(2, 2).empty() || !caption.empty())
    return -1;
  // One or two digits at this point, so stoi cannot throw.
  return std::stoi(level);
}

TEST(BuildStopped, FirstLevelsEqualThePlainSearchByteForByte) {
  constexpr int Levels = 5;
  const std::map<int32_t, int> literal = PlainLevelsMap(Levels);
  auto buf = std::make_unique<TBuf>();
  BuildOptions options;
  options.maxLevel = Levels;
  const BuildResult result = ComputeDistances(*buf, options);
  // Stopping at maxLevel counts as neither completed nor cancelled.
  EXPECT_FALSE(result.completed);
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(result.countPerDistance, (std::vector<int64_t>{1, 14, 142, 1117, 7305, 39868}));

  for (const auto& [index, d] : literal) ASSERT_EQ((*buf)[index], d) << "index " << index;
  // The loop above looks only at positions the plain search knows. Equal counts, 48447 for these
  // six distances, rule out extra positions marked by the build.
  const auto reached =
      std::count_if(buf->Data(), buf->Data() + PositionCount, [](uint8_t b) { return b != UnreachedMark; });
  EXPECT_EQ(static_cast<std::size_t>(reached), literal.size());
}

// The threads share rows, columns and runs of the array; the bytes must not
// depend on how many there are.
TEST(BuildStopped, OneThreadAndThreeGiveTheSameBytes) {
  constexpr int Levels = 9;
  std::vector<std::unique_ptr<TBuf>> bufs;
  std::vector<BuildResult> results;
  for (const int threads : {1, 3}) {
    bufs.push_back(std::make_unique<TBuf>());
    BuildOptions options;
    options.maxLevel = Levels;
    options.threads = threads;
    results.push_back(ComputeDistances(*bufs.back(), options));
  }
  EXPECT_EQ(results[0].countPerDistance, results[1].countPerDistance);
  // The last count is that of distance 9, so the comparison did run to the full depth.
  EXPECT_EQ(results[0].countPerDistance.back(), 6454388);
  // Compares the unreached bytes as well, so a stray write by either build shows.
  EXPECT_EQ(std::memcmp(bufs[0]->Data(), bufs[1]->Data(), static_cast<std::size_t>(PositionCount)), 0);
}

TEST(BuildStopped, GoalSuccessorsAreOneAndTheBuildReportsOnce) {
  auto buf = std::make_unique<TBuf>();
  BuildOptions options;
  // Two levels are needed, as the last check reads a distance of 2.
  options.maxLevel = 2;
  int reports = 0;
  options.onProgress = [&](const BuildProgress&) { ++reports; };
  const BuildResult result = ComputeDistances(*buf, options);
  EXPECT_GE(reports, 1);
  EXPECT_EQ((*buf)[GoalIndex], 0);
  auto moves = std::make_unique<TMoveList>();
  GenerateSuccessors(GoalPosition(), *moves);
  ASSERT_EQ(moves->size(), 14);
  for (const TPosition& m : *moves) EXPECT_EQ((*buf)[RankPosition(m)], 1) << SquaresText(m);
  // h5 on to h3: two steps, and no single move of the goal gets there.
  EXPECT_EQ((*buf)[RankPosition(ParsePosition("h3 g6 h6 f7 g7 h7 e8 f8 g8 h8").position)], 2);
}

// A std::logic_error raised during the build, here by the caller's progress
// callback, ends the build with its message instead of escaping it.
TEST(BuildStopped, ALogicErrorBecomesTheResultsError) {
  auto buf = std::make_unique<TBuf>();
  BuildOptions options;
  options.maxLevel = 2;
  // std::out_of_range derives from std::logic_error.
  options.onProgress = [](const BuildProgress&) { throw std::out_of_range("no such level"); };
  BuildResult result;
  ASSERT_NO_THROW(result = ComputeDistances(*buf, options));
  EXPECT_FALSE(result.completed);
  EXPECT_NE(result.error.find("no such level"), std::string::npos) << result.error;
}

TEST(BuildCancel, StopsAndWritesNoFile) {
  struct Case {
    const char* name;
    bool cancelBeforeStart;
  };
  for (const Case c : {Case{"set before the start", true}, Case{"set at the first report", false}}) {
    const TempDir dir;
    // Must outlive the build, because the options hold only its address.
    std::atomic<bool> cancel{c.cancelBeforeStart};
    BuildOptions options;
    options.cancel = &cancel;
    // In the second case this is what raises the flag, so the build has to look at it again after
    // it has started.
    options.onProgress = [&](const BuildProgress&) { cancel = true; };
    const BuildResult result = BuildDatabase(dir.path(), options);
    EXPECT_TRUE(result.cancelled) << c.name;
    EXPECT_FALSE(result.completed) << c.name;
    // A cancelled build is told apart from a failed one by its empty error.
    EXPECT_TRUE(result.error.empty()) << c.name << ": " << result.error;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.name;
  }
}

TEST(BuildOutOfMemory, IsReportedWithoutAFile) {
  if (UnderSanitizers) GTEST_SKIP() << "the sanitizers reserve address space beyond any small limit";
  // The first figure in statm is the size of the address space in pages. The limit is set 64 MiB
  // above it, while the distances alone take one byte for each of 254186856 positions.
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0;
  statm >> pages;
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &saved), 0);
  // Only the soft limit is lowered, so the process may raise it again. It is restored right after
  // the build, before the checks, which need memory themselves.
  rlimit limited = saved;
  limited.rlim_cur = pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) + (64ull << 20);
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &limited), 0);
  const TempDir dir;
  const BuildResult result = BuildDatabase(dir.path(), {});
  ::setrlimit(RLIMIT_AS, &saved);
  EXPECT_FALSE(result.completed);
  EXPECT_NE(result.error.find("memory"), std::string::npos) << result.error;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The cases cover a share that rounds to 0.00%, exactly half of the positions, and all of them.
// Seconds are cut, not rounded: 3725.9 is one hour, two minutes and 5.9 seconds, shown as 1:02:05.
TEST(BuildProgressText, FormatsLevelPercentAndTime) {
  const struct {
    int level;
    int64_t settled;
    double seconds;
    const char* expected;
  } cases[] = {
      {1, 5120, 0, "Создание базы (1): 0.00%   0:00:00"},
      {13, 127093428, 3725.9, "Создание базы (13): 50.00%   1:02:05"},
      {22, PositionCount, 59, "Создание базы (22): 100.00%   0:00:59"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatBuildProgress(c.level, c.settled, c.seconds), c.expected) << c.level << " " << c.settled;
}

class FullBuildTest : public OnFullBuild {};

TEST_F(FullBuildTest, WritesEveryDistanceWithinRangeAndCountsThem) {
  const std::vector<uint8_t>& file = build->file;
  EXPECT_EQ(file[GoalIndex], 0);
  // One counter for each value a byte can have, so no byte of the file can index outside.
  std::vector<int64_t> counts(256);
  for (uint8_t b : file) ++counts[b];
  EXPECT_EQ(counts[UnreachedMark], 0);
  // The counts start at distance 0, so 22 of them mean a largest distance of 21.
  const auto maxDistance = static_cast<int>(build->result.countPerDistance.size()) - 1;
  ASSERT_GE(maxDistance, 1);
  ASSERT_LE(maxDistance, MaxPackedDistance);
  // Cuts the counters to the length of the result's list so that the vectors can be compared.
  counts.resize(static_cast<std::size_t>(maxDistance + 1));
  EXPECT_EQ(counts, build->result.countPerDistance);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 14);
  // Distance 0 needs no level, but one more runs after the largest distance and finds nothing, so
  // the two lists have the same length.
  ASSERT_EQ(build->result.levels.size(), static_cast<std::size_t>(maxDistance + 1));  // the last settles none
  EXPECT_EQ(build->result.levels.back().settled, 0);
}

// The search is deterministic: its counts and the file's bytes are pinned, so
// a change to any pass that alters a single byte shows here, sanitizer builds
// included.
TEST_F(FullBuildTest, CountsAndFileBytesArePinned) {
  // Distances 0 to 21; the counts add up to 254186856, the number of ways to place ten pieces on
  // 36 squares.
  EXPECT_EQ(build->result.countPerDistance,
            (std::vector<int64_t>{1,        14,      142,      1117,     7305,     39868,    183058,   710769,
                                  2334137,  6454388, 14896850, 28311806, 43472383, 52659917, 48836748, 33440230,
                                  16224443, 5333460, 1127607,  142681,   9664,     268}));
  EXPECT_EQ(Sha256Hex(build->file.data(), build->file.size()),
            "57e9ca9e4e88280995122d582f9c99b0ac4820a311415ef0c397440257e9c0c1");
  EXPECT_EQ(SquaresText(build->result.lastPosition), "c3 d3 e3 f3 g3 h3 c4 d4 c6 c8");
}

// Checks the digest helper on its own, so that a mismatch in the pinned file digest points at the
// file and not at the hashing.
TEST(Sha256, KnownDigests) {
  const std::string abc = "abc";
  EXPECT_EQ(Sha256Hex(reinterpret_cast<const uint8_t*>(abc.data()), abc.size()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Size 0 with a null pointer: the data must not be read.
  EXPECT_EQ(Sha256Hex(nullptr, 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // 56 bytes: the length no longer fits the first padding block.
  const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(Sha256Hex(reinterpret_cast<const uint8_t*>(two.data()), two.size()),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes is exactly 15625 blocks of 64, so the padding fills a block of its own.
  const std::vector<uint8_t> million(1000000, 'a');
  EXPECT_EQ(Sha256Hex(million.data(), million.size()),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST_F(FullBuildTest, FirstLevelsAgreeWithThePlainSearch) {
  // Checks the bytes of a complete build, where the later levels have run over the same array and
  // must have left the early distances alone.
  for (const auto& [index, d] : PlainLevelsMap(4)) ASSERT_EQ(build->file[static_cast<std::size_t>(index)], d);
}

TEST_F(FullBuildTest, LastPositionIsTheHighestIndexAtTheLargestDistance) {
  const auto farthest = static_cast<uint8_t>(build->result.countPerDistance.size() - 1);
  // Scans down from the highest index, so the first match is the highest. The scan ends because
  // the largest distance has at least one position.
  int32_t expected = PositionCount - 1;
  while (build->file[static_cast<std::size_t>(expected)] != farthest) --expected;
  EXPECT_EQ(RankPosition(build->result.lastPosition), expected) << SquaresText(build->result.lastPosition);
}

TEST_F(FullBuildTest, ProgressComesFromTheCallingThreadWithTheCaptionText) {
  ASSERT_FALSE(build->progress.empty());
  EXPECT_TRUE(build->progressOnCallingThread);
  // Starts at 1, so a first report below level 1 fails too.
  int previousLevel = 1;
  for (const BuildProgress& p : build->progress) {
    EXPECT_EQ(LevelOfCaption(p.caption), p.level) << p.caption;
    EXPECT_GE(p.level, previousLevel);
    // The level may be one more than the largest distance, 22 for 21, because of the last level
    // that settles nothing.
    EXPECT_LE(p.level, static_cast<int>(build->result.countPerDistance.size()));
    // The caption must come from the same figures the report carries, while LevelOfCaption above
    // checks its shape independently of the formatter.
    EXPECT_EQ(p.caption, FormatBuildProgress(p.level, p.settled, p.elapsedSeconds));
    previousLevel = p.level;
  }
  EXPECT_EQ(build->progress.back().settled, PositionCount);
}

}  // namespace
}  // namespace zv
