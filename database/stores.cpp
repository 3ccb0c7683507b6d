#include "database/stores.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

namespace zv {

namespace {

std::string SystemReason(int error) { return std::strerror(error); }

// Closes the descriptor when the scope ends.
struct FileDescriptor {
  int fd = -1;
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  int Release() { return std::exchange(fd, -1); }
};

bool WriteAll(int fd, const uint8_t* data, std::size_t size, int& error) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, std::min<std::size_t>(size, std::size_t{1} << 30));
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
  std::random_device entropy;
  std::ostringstream suffix;
  suffix << ".tmp" << std::hex << entropy() << entropy();
  std::filesystem::path temporary = target;
  temporary += suffix.str();
  return temporary;
}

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

std::filesystem::path DatabasePath(const std::filesystem::path& baseDir) {
  return baseDir / std::filesystem::path(
                       std::u8string(reinterpret_cast<const char8_t*>(DataFileName.data()), DataFileName.size()));
}

void FreeZeroedBytes::operator()(uint8_t* p) const { ::munmap(p, mappedSize); }

ZeroedBytes AllocateZeroedBytes(std::size_t size) {
  constexpr std::size_t HugePage = std::size_t{2} << 20;
  const std::size_t mappedSize = (size + HugePage - 1) / HugePage * HugePage;
  // Map one huge page more than needed, then trim to a huge-page boundary.
  void* raw = ::mmap(nullptr, mappedSize + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::size_t tail = start + mappedSize + HugePage - (aligned + mappedSize);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + mappedSize), tail);
  auto* bytes = reinterpret_cast<uint8_t*>(aligned);
  ::madvise(bytes, mappedSize, MADV_HUGEPAGE);  // a hint: 4 kB pages work too
  return ZeroedBytes(bytes, FreeZeroedBytes{mappedSize});
}

TBuf::TBuf() : data_(AllocateZeroedBytes(static_cast<std::size_t>(PositionCount))) {}

SaveResult TBuf::SaveToFile(const std::filesystem::path& fileName) const {
  SaveResult result;
  const std::filesystem::path temporary = TemporaryNameBeside(fileName);
  const auto fail = [&](const std::string& what, int error) {
    ::unlink(temporary.c_str());
    result.error = what + " " + temporary.string() + ": " + SystemReason(error);
    return result;
  };

  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (file.fd < 0) {
    result.error = "cannot create " + temporary.string() + ": " + SystemReason(errno);
    return result;
  }
  int error = 0;
  if (!WriteAll(file.fd, data_.get(), static_cast<std::size_t>(PositionCount), error))
    return fail("cannot write", error);
  if (::fsync(file.fd) != 0) return fail("cannot sync", errno);
  if (::close(file.Release()) != 0) return fail("cannot close", errno);
  if (::rename(temporary.c_str(), fileName.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    result.error =
        "cannot rename " + temporary.string() + " to " + fileName.string() + ": " + SystemReason(renameError);
    return result;
  }
  // Make the rename itself durable; a failure here leaves a complete file.
  const std::filesystem::path directory = fileName.has_parent_path() ? fileName.parent_path() : ".";
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) ::fsync(dir.fd);
  result.ok = true;
  return result;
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
  FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) {
    if (errno != ENOENT) result.readError = "cannot open " + fileName.string() + ": " + SystemReason(errno);
    return result;
  }
  result.found = true;
  const off_t size = ::lseek(file.fd, 0, SEEK_END);
  if (size < 0 || ::lseek(file.fd, 0, SEEK_SET) != 0) {
    result.readError = "cannot read " + fileName.string() + ": " + SystemReason(errno);
    return result;
  }
  result.fileSize = static_cast<uint64_t>(size);
  ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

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
      const ssize_t got = ::read(file.fd, chunk.data() + have, want - have);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        result.readError = "cannot read " + fileName.string() + ": " + SystemReason(errno);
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
    if (have < want) break;
  }
  return result;
}

std::string DescribeLoadProblems(const LoadResult& r) {
  std::ostringstream text;
  if (!r.readError.empty()) text << r.readError << '\n';
  if (r.Incomplete())
    text << "the database is incomplete: " << r.fileSize << " bytes instead of " << PositionCount
         << "; the missing distances read 0\n";
  if (r.TooLong())
    text << "the database file is too long: " << r.fileSize << " bytes instead of " << PositionCount
         << "; the bytes past the last placement are ignored\n";
  if (r.Damaged())
    text << "the database is damaged: " << r.damagedCount << " byte(s) above " << MaxPackedDistance
         << ", the first at offset " << r.firstDamagedIndex << " (value " << r.firstDamagedValue
         << "); those distances read 0\n";
  return text.str();
}

}  // namespace zv
