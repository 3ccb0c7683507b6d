// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/mapped_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <vector>

#include "board/moves.h"
#include "board/position_index.h"
#include "database/analysis.h"
#include "database/explore.h"
#include "distance_fixture.h"
#include "temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// A file of `size` zero bytes that takes no disk space, with a few bytes set;
// at full size, those that the spot check at opening reads are set too.
void WriteSparseFile(const fs::path& path, uint64_t size, const std::vector<std::pair<int64_t, uint8_t>>& bytes = {}) {
  if (size == static_cast<uint64_t>(PositionCount)) {
    WriteZeroDatabasePassingTheSpotCheck(path);
  } else {
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, size);
  }
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  for (const auto& [offset, value] : bytes) {
    file.seekp(offset);
    file.put(static_cast<char>(value));
  }
}

TEST(MappedStore, OpensOnlyARegularFileOfTheRightSize) {
  TempDir dir;
  const fs::path missing = dir.path() / "missing";
  const fs::path empty = dir.path() / "empty";
  const fs::path shortFile = dir.path() / "short";
  const fs::path longFile = dir.path() / "long";
  const fs::path fifo = dir.path() / "fifo";
  WriteSparseFile(empty, 0);
  WriteSparseFile(shortFile, 1000);
  WriteSparseFile(longFile, static_cast<uint64_t>(PositionCount) + 1);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    fs::path path;
    bool found;
    bool incomplete;
    bool tooLong;
    std::string error;  // part of readError; empty: none
  };
  const Case cases[] = {
      {missing, false, false, false, ""},
      {empty, true, true, false, ""},
      {shortFile, true, true, false, ""},
      {longFile, true, false, true, ""},
      {dir.path(), false, false, false, "not a regular file"},
      {fifo, false, false, false, "not a regular file"},  // refused at once, no writer awaited
  };
  for (const Case& c : cases) {
    MappedStore store;
    const LoadResult opened = store.Open(c.path);
    EXPECT_EQ(opened.found, c.found) << c.path;
    EXPECT_EQ(opened.Incomplete(), c.incomplete) << c.path;
    EXPECT_EQ(opened.TooLong(), c.tooLong) << c.path;
    if (c.error.empty())
      EXPECT_TRUE(opened.readError.empty()) << c.path << ": " << opened.readError;
    else
      EXPECT_NE(opened.readError.find(c.error), std::string::npos) << c.path << ": " << opened.readError;
    EXPECT_FALSE(opened.Clean()) << c.path;
    EXPECT_FALSE(store.IsOpen()) << c.path;
  }
}

TEST(MappedStore, ReadsTheBytesAndKeepsTheFirstDamagedOneRead) {
  TempDir dir;
  const fs::path path = DatabasePath(dir.path());
  constexpr int64_t Last = PositionCount - 1;
  WriteSparseFile(path, PositionCount, {{0, 5}, {1000, 200}, {5000, 99}, {Last, 31}});
  MappedStore store;
  ASSERT_TRUE(store.Open(path).Clean());
  ASSERT_TRUE(store.IsOpen());

  EXPECT_EQ(store.GetValue(0), 5);
  EXPECT_EQ(store.GetValue(Last), 31);
  EXPECT_EQ(store.GetValue(1), 0);
  EXPECT_FALSE(store.Damaged());  // the bytes above 31 have not been read yet
  EXPECT_EQ(store.DescribeDamage(), "");

  EXPECT_EQ(store.GetValue(5000), 0);
  EXPECT_EQ(store.GetValue(1000), 0);
  EXPECT_TRUE(store.Damaged());
  EXPECT_EQ(store.DescribeDamage(), "the database is damaged: the byte at offset 5000 is 99, above 31");
  EXPECT_EQ(store.Bytes(), nullptr);  // read byte by byte

  // Mapped, the same bytes and the same checks.
  MappedStore mapped;
  ASSERT_TRUE(mapped.Open(path, MappedFile::Access::Sequential).Clean());
  EXPECT_EQ(mapped.Bytes()[1000], 200);
  EXPECT_EQ(mapped.GetValue(0), 5);
  EXPECT_EQ(mapped.GetValue(1000), 0);
  EXPECT_EQ(mapped.DescribeDamage(), "the database is damaged: the byte at offset 1000 is 200, above 31");
}

// A file shortened while a query runs gives a read error, not a crash.
TEST(MappedStore, AFileShortenedInUseIsAReadError) {
  TempDir dir;
  const fs::path path = DatabasePath(dir.path());
  WriteSparseFile(path, PositionCount, {{10, 7}});
  MappedStore store;
  ASSERT_TRUE(store.Open(path).Clean());
  fs::resize_file(path, 1000);
  EXPECT_EQ(store.GetValue(10), 7);
  EXPECT_FALSE(store.Damaged());
  EXPECT_EQ(store.GetValue(5000), 0);
  EXPECT_TRUE(store.Damaged());
  EXPECT_EQ(store.DescribeDamage(), "cannot read " + path.string() + " at offset 5000: the file ends before it");
}

// GetValues reads near indices together, yet answers and notes faults as
// GetValue called on each index in turn: the values, the first damaged byte
// in the order asked (not in file order), and, once the file is shortened,
// the first index past its end.
TEST(MappedStore, ReadingManyAtOnceAgreesWithReadingOneByOne) {
  TempDir dir;
  const fs::path path = DatabasePath(dir.path());
  WriteSparseFile(path, PositionCount,
                  {{100, 3}, {4095, 4}, {4096, 5}, {4200, 40}, {9000, 6}, {9001, 77}, {PositionCount - 1, 31}});
  // More than a level of the difficulty walk asks for at once, spread over the file.
  std::vector<int32_t> many;
  for (int32_t k = 2999; k >= 0; --k) many.push_back(static_cast<int32_t>(int64_t{k} * 84729 % PositionCount));
  many.insert(many.begin() + 1500, {9001, 100, 4096});
  const std::vector<std::vector<int32_t>> requests = {
      many,
      {},
      {100},
      {4096, 100, 4095, 100, 4196, 9000, PositionCount - 1, 0},  // unsorted, repeated, one span apart
      {9001, 4200, 100},                                         // two damaged bytes: the first asked is kept
      {100, 4200, 9001},
      {5, 9000, 4200, 9001, 4096},
      {9001, 9000},  // shortened: the first asked is past the end, not the first in the file
  };
  for (const bool shortened : {false, true}) {
    for (const std::vector<int32_t>& request : requests) {
      if (shortened) WriteSparseFile(path, PositionCount, {{100, 3}, {4095, 4}, {4096, 5}, {9000, 6}});
      MappedStore together, oneByOne, mapped;
      ASSERT_TRUE(together.Open(path).Clean());
      ASSERT_TRUE(oneByOne.Open(path).Clean());
      ASSERT_TRUE(mapped.Open(path, MappedFile::Access::Sequential).Clean());
      if (shortened) fs::resize_file(path, 4500);  // 9000 and beyond are gone
      std::vector<int> values(request.size()), mappedValues(request.size()), expected;
      together.GetValues(request.data(), request.size(), values.data());
      for (const int32_t index : request) expected.push_back(oneByOne.GetValue(index));
      EXPECT_EQ(values, expected) << (shortened ? "shortened, " : "") << testing::PrintToString(request);
      EXPECT_EQ(together.DescribeDamage(), oneByOne.DescribeDamage()) << testing::PrintToString(request);
      if (!shortened) {
        mapped.GetValues(request.data(), request.size(), mappedValues.data());
        EXPECT_EQ(mappedValues, expected) << "mapped, " << testing::PrintToString(request);
        EXPECT_EQ(mapped.DescribeDamage(), oneByOne.DescribeDamage()) << testing::PrintToString(request);
      }
    }
  }
}

// The queries give the same answers from the mapped file as from the packed
// store the window uses.
TEST(MappedStore, AnalysisAndOptimalLineMatchThePackedStore) {
  const fs::path path = DatabasePath(NearGoalDatabaseDir());
  const std::span<const uint8_t> distances = SharedNearGoalFile().bytes;
  auto huf = std::make_unique<THuf>();
  ASSERT_TRUE(huf->LoadFromFile(path).Clean());
  MappedStore store, wholeFile;  // read byte by byte, and mapped
  ASSERT_TRUE(store.Open(path).Clean());
  ASSERT_TRUE(wholeFile.Open(path, MappedFile::Access::Sequential).Clean());

  std::vector<int32_t> indices = {GoalIndex, 0, PositionCount - 1, 123456789};
  for (int32_t i = 0; i < PositionCount && indices.size() < 40; ++i)
    if (distances[static_cast<std::size_t>(i)] != NearGoalBackground) indices.push_back(i);
  for (const int32_t index : indices) {
    TPosition p;
    UnrankPosition(index, p);
    const Analysis packed = AnalyzePosition(p, huf.get());
    const Analysis mapped = AnalyzePosition(p, store);
    EXPECT_EQ(mapped.caption, packed.caption) << index;
    ASSERT_EQ(mapped.rows.size(), packed.rows.size()) << index;
    for (std::size_t r = 0; r < packed.rows.size(); ++r) {
      EXPECT_EQ(mapped.rows[r].notation, packed.rows[r].notation) << index;
      EXPECT_EQ(mapped.rows[r].total, packed.rows[r].total) << index;
      EXPECT_EQ(mapped.rows[r].after, packed.rows[r].after) << index;
    }
    ASSERT_EQ(mapped.pieceBests.size(), packed.pieceBests.size()) << index;
    for (std::size_t k = 0; k < packed.pieceBests.size(); ++k) {
      EXPECT_EQ(mapped.pieceBests[k].cell, packed.pieceBests[k].cell) << index;
      EXPECT_EQ(mapped.pieceBests[k].best, packed.pieceBests[k].best) << index;
    }

    EXPECT_EQ(AnalyzePosition(p, wholeFile).rows.size(), packed.rows.size()) << index;
    EXPECT_EQ(AnalyzePosition(p, wholeFile).caption, packed.caption) << index;

    const OptimalLineResult packedLine = OptimalLine(p, *huf);
    const OptimalLineResult mappedLine = OptimalLine(p, store);
    EXPECT_EQ(mappedLine.ok, packedLine.ok) << index;
    EXPECT_EQ(mappedLine.error, packedLine.error) << index;
    ASSERT_EQ(mappedLine.steps.size(), packedLine.steps.size()) << index;
    for (std::size_t s = 0; s < packedLine.steps.size(); ++s) {
      EXPECT_EQ(mappedLine.steps[s].notation, packedLine.steps[s].notation) << index;
      EXPECT_EQ(mappedLine.steps[s].distanceLeft, packedLine.steps[s].distanceLeft) << index;
    }
  }
  for (const int distance : {0, 2, 3})
    for (const uint64_t seed : {uint64_t{1}, uint64_t{0xfedcba9876543210}}) {
      const RandomPlacementResult packed = RandomPlacementAtDistance(distance, seed, *huf);
      const RandomPlacementResult fromFile = RandomPlacementAtDistance(distance, seed, wholeFile);
      ASSERT_TRUE(packed.ok && fromFile.ok) << distance;
      EXPECT_EQ(fromFile.position, packed.position) << distance << " " << seed;
    }
  const RandomPlacementResult none = RandomPlacementAtDistance(20, 1, wholeFile);
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.error, "no placement is at distance 20");
  EXPECT_FALSE(store.Damaged());
}

TEST(MappedStore, RandomPlacementReportsADamagedByteAnywhere) {
  TempDir dir;
  const fs::path path = DatabasePath(dir.path());
  WriteSparseFile(path, PositionCount, {{7, 3}, {200000000, 77}, {200000001, 99}});
  MappedStore store;
  ASSERT_TRUE(store.Open(path, MappedFile::Access::Sequential).Clean());
  const RandomPlacementResult drawn = RandomPlacementAtDistance(3, 1, store);
  EXPECT_FALSE(drawn.ok);
  EXPECT_TRUE(store.Damaged());
  EXPECT_EQ(drawn.error, "the database is damaged: the byte at offset 200000000 is 77, above 31");
}

}  // namespace
}  // namespace zv
