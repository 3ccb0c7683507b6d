// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/stores.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "database/pause_points.h"
#include "database/posix_file.h"

namespace zv {

namespace {

// One pass that the compiler vectorises; the byte-by-byte search for the
// culprits runs only on a damaged chunk.
bool HasByteAbove31(const uint8_t* bytes, std::size_t size) {
  uint8_t all = 0;
  for (std::size_t i = 0; i < size; ++i) all |= bytes[i];
  return all > MaxPackedDistance;
}

void StoreGroupBits(uint64_t bits, uint8_t* group) {
  for (int b = 4; b >= 0; --b) {
    group[b] = static_cast<uint8_t>(bits);
    bits >>= 8;
  }
}

// Five-bit entries of eight bytes, packed into one five-byte group.
void PackGroup(const uint8_t* bytes, uint8_t* group) {
  uint64_t bits = 0;
  for (int j = 0; j < 8; ++j) bits = (bits << 5) | bytes[j];
  StoreGroupBits(bits, group);
}

}  // namespace

TBuf::TBuf() : data_(AllocateZeroedBytes(static_cast<std::size_t>(PositionCount))) {}

SaveResult TBuf::SaveToFile(const std::filesystem::path& fileName, const SaveOptions& options) const {
  return SaveBytesAtomically(data_.get(), static_cast<std::size_t>(PositionCount), fileName, options);
}

THuf::THuf() : bytes_(AllocateZeroedBytes(ByteCount)) {}

void THuf::SetValue(int32_t index, int value) {
  uint8_t* group = bytes_.get() + static_cast<std::size_t>(index / 8) * GroupBytes;
  const int shift = 35 - 5 * (index % 8);
  const uint64_t bits = GroupBits(group);
  StoreGroupBits((bits & ~(uint64_t{31} << shift)) | (static_cast<uint64_t>(value & 31) << shift), group);
}

LoadResult THuf::LoadFromFile(const std::filesystem::path& fileName) {
  LoadResult result;
  RegularFile file = OpenRegularFile(fileName);
  if (!file.Opened()) {
    if (!file.missing) result.FailToRead(std::move(file.problem));
    return result;
  }
  result.found = true;
  result.fileSize = file.size;
  ::posix_fadvise(file.file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  // Chunks are a multiple of 8 bytes, so whole groups are packed at once;
  // only the file's last partial group goes entry by entry.
  constexpr std::size_t ChunkBytes = std::size_t{1} << 22;
  std::vector<uint8_t> chunk(ChunkBytes);
  const auto wanted = static_cast<uint64_t>(PositionCount);
  uint64_t next = 0;  // index of the next entry
  while (next < wanted) {
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(ChunkBytes, wanted - next));
    std::size_t have = 0;
    while (have < want) {
      const ssize_t got = ::read(file.file.fd, chunk.data() + have, want - have);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int error = errno;
        result.FailToRead({QT_TRANSLATE_NOOP("Engine", "cannot read %1: %2"), {fileName.string()}, error});
        break;
      }
      if (got == 0) break;
      have += static_cast<std::size_t>(got);
    }
    const bool damaged = HasByteAbove31(chunk.data(), have);
    for (std::size_t i = 0; damaged && i < have; ++i) {
      if (chunk[i] <= MaxPackedDistance) continue;
      if (result.damagedCount++ == 0) {
        result.firstDamagedIndex = static_cast<int64_t>(next + i);
        result.firstDamagedValue = chunk[i];
      }
      chunk[i] = 0;
    }
    const std::size_t whole = have / 8 * 8;
    uint8_t* group = bytes_.get() + next / 8 * GroupBytes;
    for (std::size_t i = 0; i < whole; i += 8, group += GroupBytes) PackGroup(chunk.data() + i, group);
    for (std::size_t i = whole; i < have; ++i) SetValue(static_cast<int32_t>(next + i), chunk[i]);
    next += have;
    if (have < want) {
      // The file had more when it was opened: it was cut short meanwhile.
      if (result.readError.empty() && next < std::min(wanted, result.fileSize))
        result.FailToRead({QT_TRANSLATE_NOOP("Engine",
                                             "cannot read %1: it ended after %2 bytes, though it had %3 when it was "
                                             "opened: it changed while it was being read"),
                           {fileName.string(), std::to_string(next), std::to_string(result.fileSize)}});
      break;
    }
    ReachPausePoint(PausePoint::PartRead);
  }
  // A file that read as sound through and through may still have been
  // zeroed: the bytes of a few placements tell.
  if (result.Clean())
    SpotCheckDistances(
        [this](int32_t first, int count, int* distances) {
          for (int i = 0; i < count; ++i) distances[i] = GetValue(first + i);
          return true;
        },
        result);
  return result;
}

}  // namespace zv
