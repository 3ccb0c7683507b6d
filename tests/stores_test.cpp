// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/stores.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "child_process.h"
#include "database/temporary_files.h"
#include "temp_dir.h"

namespace zv {
namespace {

// Checks the two stores against real files: THuf, which loads a file of one byte per entry into
// five bits each, and TBuf, which holds whole bytes and saves them. The tests on loading cover the
// packing and files that are missing, short, long, damaged or not regular. Those on saving check
// that a failed, refused or cancelled save keeps the older file and leaves no temporary one beside
// it. Each test gets its own directory and its own empty THuf from the fixture, so no state passes
// between tests.
void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as no bytes, so comparing the result with a non-empty list
// also proves that the file is still there.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Ascending bytes, each reduced mod 32: distinct neighbours in every slot.
std::vector<uint8_t> Pattern(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  // The values run 3, 10, 17, 24, 31, 6, ... and take all 32 values before repeating. The same
  // slot of the next group differs too, by 24 mod 32, so an entry stored a whole group away is
  // noticed as well.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + 3) % 32);
  return bytes;
}

class StoresTest : public testing::Test {
 protected:
  // Must stay above file, whose initializer uses it: members are initialized in the order of their
  // declaration.
  TempDir dir;
  std::filesystem::path file = DatabasePath(dir.path());
  std::unique_ptr<THuf> huf = std::make_unique<THuf>();
};

TEST_F(StoresTest, FileNameIsTheUtf8NameInTheGivenDirectory) {
  EXPECT_EQ(file.filename().string(), "Зорвентала.dat");
  EXPECT_EQ(file.parent_path(), dir.path());
}

TEST_F(StoresTest, GroupZeroOfAFileStartingZeroToSevenPacksAsDocumented) {
  WriteBytes(file, {0, 1, 2, 3, 4, 5, 6, 7});
  huf->LoadFromFile(file);
  // Eight values of five bits fill five bytes, the first value in the highest bits: 00000 00001
  // 00010 00011 ... regroups as 00000000 01000100 0011..., which is 0x00, 0x44, 0x3 and so on.
  EXPECT_EQ(std::vector<uint8_t>(huf->Bytes(), huf->Bytes() + 5), (std::vector<uint8_t>{0x00, 0x44, 0x32, 0x14, 0xC7}));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(huf->GetValue(i), i);
}

TEST_F(StoresTest, SetValueChangesOnlyItsOwnFiveBitsInEverySlot) {
  const std::vector<uint8_t> pattern = Pattern(40);
  for (int i = 0; i < 40; ++i) huf->SetValue(i, pattern[static_cast<std::size_t>(i)]);
  for (int i = 9; i < 17; ++i) {  // slots 1..7 and 0 of the next group
    huf->SetValue(i, 31);
    EXPECT_EQ(huf->GetValue(i), 31);
    // The loop overwrites from 9 upwards, so the entry below is already 31 except at i = 9, where
    // entry 8 still has its pattern value. The entry above is not yet written, and none of the
    // pattern values here is 31, so a spilled bit shows.
    EXPECT_EQ(huf->GetValue(i - 1), i - 1 < 9 ? pattern[static_cast<std::size_t>(i - 1)] : 31) << i;
    EXPECT_EQ(huf->GetValue(i + 1), pattern[static_cast<std::size_t>(i + 1)]) << i;
  }
  huf->SetValue(PositionCount - 1, 17);
  EXPECT_EQ(huf->GetValue(PositionCount - 1), 17);
  EXPECT_EQ(huf->GetValue(PositionCount - 2), 0);
}

TEST_F(StoresTest, WholeGroupLoadEqualsOneSetValuePerByte) {
  // 8 * 1000 + 5 bytes: whole groups and a partial last group.
  const std::vector<uint8_t> pattern = Pattern(8005);
  WriteBytes(file, pattern);
  const LoadResult result = huf->LoadFromFile(file);
  THuf expected;
  for (std::size_t i = 0; i < pattern.size(); ++i) expected.SetValue(static_cast<int32_t>(i), pattern[i]);
  // 5010 bytes are 1002 groups of five: the 1000 whole ones, the one holding the last 5 entries,
  // and one past the data that must still be zero.
  EXPECT_TRUE(std::equal(huf->Bytes(), huf->Bytes() + 5010, expected.Bytes()));
  EXPECT_TRUE(result.Incomplete());
  EXPECT_EQ(result.fileSize, 8005u);
  EXPECT_NE(DescribeLoadProblems(result).find("incomplete: 8005 bytes instead of 254186856"), std::string::npos);
}

TEST_F(StoresTest, MissingAndEmptyFilesLeaveEveryEntryZero) {
  LoadResult missing = huf->LoadFromFile(file);
  EXPECT_FALSE(missing.found);
  EXPECT_TRUE(missing.readError.empty());
  // A missing file is not a problem to describe, while the empty file below counts as found and
  // incomplete.
  EXPECT_EQ(DescribeLoadProblems(missing), "");
  WriteBytes(file, {});
  const LoadResult empty = huf->LoadFromFile(file);
  EXPECT_TRUE(empty.found && empty.Incomplete());
  for (int i : {0, 1, 7, 8, GoalIndex, PositionCount - 1}) EXPECT_EQ(huf->GetValue(i), 0);
}

TEST_F(StoresTest, BytesAboveThirtyOneReadZeroAndAreReportedWithoutTouchingNeighbours) {
  std::vector<uint8_t> bytes = Pattern(64);
  // 99 does not fit five bits: merely cut to them it would read as 3, not 0. The 32 below is the
  // smallest value that counts as damaged.
  bytes[13] = 99;
  bytes[40] = 32;
  WriteBytes(file, bytes);
  const LoadResult result = huf->LoadFromFile(file);
  EXPECT_EQ(result.damagedCount, 2u);
  EXPECT_EQ(result.firstDamagedIndex, 13);
  EXPECT_EQ(result.firstDamagedValue, 99);
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(huf->GetValue(i), i == 13 || i == 40 ? 0 : bytes[static_cast<std::size_t>(i)]) << i;
  EXPECT_NE(DescribeLoadProblems(result).find("damaged: 2 byte(s) above 31, the first at offset 13 (value 99)"),
            std::string::npos);
}

TEST_F(StoresTest, FullSizeSaveLoadRoundTripAndALongerFileStopsAtTheLastEntry) {
  auto buf = std::make_unique<TBuf>();
  // 1..31 and the goal 0, as the spot check at loading expects.
  for (int32_t i = 0; i < PositionCount; ++i) (*buf)[i] = static_cast<uint8_t>(1 + i % 31);
  (*buf)[GoalIndex] = 0;
  (*buf)[PositionCount - 1] = 30;
  ASSERT_TRUE(buf->SaveToFile(file).ok);
  EXPECT_EQ(std::filesystem::file_size(file), static_cast<uintmax_t>(PositionCount));
  {
    // Whole blocks bypass the page cache and the last part does not: every
    // byte, across the seams, is the buffer's.
    std::vector<char> written(static_cast<std::size_t>(PositionCount));
    std::ifstream in(file, std::ios::binary);
    in.read(written.data(), PositionCount);
    ASSERT_EQ(in.gcount(), PositionCount);
    ASSERT_TRUE(std::equal(written.begin(), written.end(), buf->Data(),
                           [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
  }

  LoadResult result = huf->LoadFromFile(file);
  EXPECT_TRUE(result.Clean()) << DescribeLoadProblems(result);
  // The stride is odd, so the samples fall in all eight slots of a group; entry 4099, for example,
  // is in slot 3 and holds 1 + 7 = 8.
  for (int32_t i = 0; i < PositionCount; i += 4099) ASSERT_EQ(huf->GetValue(i), 1 + i % 31);
  EXPECT_EQ(huf->GetValue(PositionCount - 1), 30);

  {
    std::ofstream append(file, std::ios::binary | std::ios::app);
    // The added bytes are themselves within 0..31, so only the length can be reported, not damage.
    append.write("\x05\x06\x07", 3);
  }
  // A new store, so that values left from the first load cannot satisfy the checks on the second.
  huf = std::make_unique<THuf>();
  result = huf->LoadFromFile(file);
  EXPECT_TRUE(result.TooLong());
  EXPECT_FALSE(result.Incomplete() || result.Damaged());
  EXPECT_EQ(huf->GetValue(PositionCount - 1), 30);
  EXPECT_NE(DescribeLoadProblems(result).find("too long"), std::string::npos);
}

// A file size limit makes the write fail part-way, for root as for anyone,
// without the signal it raises ending the program: the save is run in a
// child with every signal at its default action.
TEST_F(StoresTest, SaveFailingPartWayLeavesNothingNewAndKeepsTheOlderFile) {
  WriteBytes(file, {1, 2, 3});
  auto buf = std::make_unique<TBuf>();
  ChildLimits limits;
  limits.resources = {{RLIMIT_FSIZE, rlim_t{1} << 20}};
  const ChildEnd end = RunInChild(limits, [&] {
    // The child hands its verdict back as its exit status: 0 only if the save failed and its error
    // says "cannot write".
    const SaveResult result = buf->SaveToFile(file);
    return !result.ok && result.error.find("cannot write") != std::string::npos ? 0 : 1;
  });
  EXPECT_EQ(end.signal, 0) << "ended by signal " << end.signal;
  EXPECT_EQ(end.status, 0) << "the save did not fail with \"cannot write\"";
  EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{1, 2, 3}));
  // The one entry is the older file, so no temporary file was left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Without replace, a file that is under the name when the save is complete
// stays as it is; cancelled, the save leaves nothing.
TEST_F(StoresTest, SaveWithoutReplaceOrCancelledKeepsWhatIsThere) {
  auto buf = std::make_unique<TBuf>();
  WriteBytes(file, {7});
  SaveOptions noReplace;
  noReplace.replace = false;
  const SaveResult kept = buf->SaveToFile(file, noReplace);
  EXPECT_FALSE(kept.ok);
  EXPECT_TRUE(kept.targetExists) << kept.error;
  EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{7}));

  // Set before the save starts, so the outcome does not depend on timing.
  const std::atomic<bool> cancel{true};
  SaveOptions cancelling;
  cancelling.cancel = &cancel;
  const SaveResult cancelled = buf->SaveToFile(file, cancelling);
  EXPECT_FALSE(cancelled.ok);
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{7}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  std::filesystem::remove(file);
  // The same options succeed once the name is free, which shows that the existing file was the
  // reason for the refusal.
  EXPECT_TRUE(buf->SaveToFile(file, noReplace).ok);
  EXPECT_EQ(std::filesystem::file_size(file), static_cast<uintmax_t>(PositionCount));
}

// Only our own temporary names, and only those no save holds locked.
TEST_F(StoresTest, StaleTemporaryFilesAreRemovedButNotOthers) {
  // Appends to the file name itself, so each path lies in the same directory and begins with the
  // database's name.
  const auto beside = [&](const std::string& suffix) {
    std::filesystem::path p = file;
    p += suffix;
    return p;
  };
  const std::filesystem::path stale = beside(".tmp0123456789abcdef");
  const std::filesystem::path live = beside(".tmpfedcba9876543210");
  const std::filesystem::path other = beside(".tmpnothex");
  const std::filesystem::path fifo = beside(".tmpabc");
  for (const auto& p : {stale, live, other}) WriteBytes(p, {1});
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A flock lock belongs to the open file description, so it also stands against another open of
  // the file within this same process.
  const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // as a save in progress holds its file

  EXPECT_EQ(RemoveStaleTemporaryFiles(file), std::vector<std::filesystem::path>{stale});
  ::close(held);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  // Closing held released the lock, and now the same file goes: the lock alone had kept it.
  EXPECT_EQ(RemoveStaleTemporaryFiles(file), std::vector<std::filesystem::path>{live});
}

// Reported at once: a FIFO is not waited on, a directory not read as a file
// of 2^63 bytes.
TEST_F(StoresTest, LoadingWhatIsNotARegularFileSaysSoWithoutWaiting) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a directory", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
  };
  for (const Case& c : cases) {
    // A directory for each case, so that the name is free for make to use.
    const TempDir other;
    const std::filesystem::path path = DatabasePath(other.path());
    c.make(path);
    const LoadResult result = huf->LoadFromFile(path);
    EXPECT_FALSE(result.found) << c.what;
    EXPECT_EQ(result.readError, "cannot read " + path.string() + ": not a regular file but " + c.what);
    EXPECT_EQ(DescribeLoadProblems(result), result.readError + "\n");
  }
}

TEST_F(StoresTest, SaveThatCannotTakeTheNameRemovesItsTemporaryFile) {
  // A plain file cannot be renamed onto a directory, so the save gets as far as its last step and
  // fails there.
  std::filesystem::create_directory(file);  // a directory where the file should go
  std::filesystem::create_directory(file / "inside");
  auto buf = std::make_unique<TBuf>();
  const SaveResult result = buf->SaveToFile(file);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("cannot rename"), std::string::npos) << result.error;
  // The listing does not descend, so the one entry is the directory in the way, and "inside" is
  // not counted.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  EXPECT_TRUE(std::filesystem::is_directory(file));
}

}  // namespace
}  // namespace zv
