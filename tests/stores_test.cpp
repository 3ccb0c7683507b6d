#include "database/stores.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <vector>

#include "temp_dir.h"

namespace zv {
namespace {

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Ascending bytes, each reduced mod 32: distinct neighbours in every slot.
std::vector<uint8_t> Pattern(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + 3) % 32);
  return bytes;
}

class StoresTest : public testing::Test {
 protected:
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
  EXPECT_EQ(std::vector<uint8_t>(huf->Bytes(), huf->Bytes() + 5), (std::vector<uint8_t>{0x00, 0x44, 0x32, 0x14, 0xC7}));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(huf->GetValue(i), i);
}

TEST_F(StoresTest, SetValueChangesOnlyItsOwnFiveBitsInEverySlot) {
  const std::vector<uint8_t> pattern = Pattern(40);
  for (int i = 0; i < 40; ++i) huf->SetValue(i, pattern[static_cast<std::size_t>(i)]);
  for (int i = 9; i < 17; ++i) {  // slots 1..7 and 0 of the next group
    huf->SetValue(i, 31);
    EXPECT_EQ(huf->GetValue(i), 31);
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
  EXPECT_TRUE(std::equal(huf->Bytes(), huf->Bytes() + 5010, expected.Bytes()));
  EXPECT_TRUE(result.Incomplete());
  EXPECT_EQ(result.fileSize, 8005u);
  EXPECT_NE(DescribeLoadProblems(result).find("incomplete: 8005 bytes instead of 254186856"), std::string::npos);
}

TEST_F(StoresTest, MissingAndEmptyFilesLeaveEveryEntryZero) {
  LoadResult missing = huf->LoadFromFile(file);
  EXPECT_FALSE(missing.found);
  EXPECT_TRUE(missing.readError.empty());
  EXPECT_EQ(DescribeLoadProblems(missing), "");
  WriteBytes(file, {});
  const LoadResult empty = huf->LoadFromFile(file);
  EXPECT_TRUE(empty.found && empty.Incomplete());
  for (int i : {0, 1, 7, 8, GoalIndex, PositionCount - 1}) EXPECT_EQ(huf->GetValue(i), 0);
}

TEST_F(StoresTest, BytesAboveThirtyOneReadZeroAndAreReportedWithoutTouchingNeighbours) {
  std::vector<uint8_t> bytes = Pattern(64);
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
  for (int32_t i = 0; i < PositionCount; i += 4099) (*buf)[i] = static_cast<uint8_t>(i % 32);
  (*buf)[PositionCount - 1] = 30;
  ASSERT_TRUE(buf->SaveToFile(file).ok);
  EXPECT_EQ(std::filesystem::file_size(file), static_cast<uintmax_t>(PositionCount));

  LoadResult result = huf->LoadFromFile(file);
  EXPECT_TRUE(result.Clean()) << DescribeLoadProblems(result);
  for (int32_t i = 0; i < PositionCount; i += 4099) ASSERT_EQ(huf->GetValue(i), i % 32);
  EXPECT_EQ(huf->GetValue(PositionCount - 1), 30);

  {
    std::ofstream append(file, std::ios::binary | std::ios::app);
    append.write("\x05\x06\x07", 3);
  }
  huf = std::make_unique<THuf>();
  result = huf->LoadFromFile(file);
  EXPECT_TRUE(result.TooLong());
  EXPECT_FALSE(result.Incomplete() || result.Damaged());
  EXPECT_EQ(huf->GetValue(PositionCount - 1), 30);
  EXPECT_NE(DescribeLoadProblems(result).find("too long"), std::string::npos);
}

// A file size limit makes the write fail part-way, for root as for anyone.
TEST_F(StoresTest, SaveFailingPartWayLeavesNothingNewAndKeepsTheOlderFile) {
  WriteBytes(file, {1, 2, 3});
  auto buf = std::make_unique<TBuf>();
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 1 << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const SaveResult result = buf->SaveToFile(file);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("cannot write"), std::string::npos) << result.error;
  EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(StoresTest, SaveThatCannotTakeTheNameRemovesItsTemporaryFile) {
  std::filesystem::create_directory(file);  // a directory where the file should go
  std::filesystem::create_directory(file / "inside");
  auto buf = std::make_unique<TBuf>();
  const SaveResult result = buf->SaveToFile(file);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("cannot rename"), std::string::npos) << result.error;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  EXPECT_TRUE(std::filesystem::is_directory(file));
}

}  // namespace
}  // namespace zv
