#include "database/mapped_store.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace zv {

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

std::string MappedFile::Open(const std::filesystem::path& file, Access access) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    missing_ = errno == ENOENT;
    return "cannot open " + file.string() + ": " + std::strerror(errno);
  }
  std::string error;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    error = "cannot read " + file.string() + ": " + std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    error = "cannot read " + file.string() + ": not a regular file but " + FileTypeText(status.st_mode);
  } else if (status.st_size > 0) {
    size_ = static_cast<std::size_t>(status.st_size);
    const int flags = MAP_PRIVATE | (access == Access::Everything ? MAP_POPULATE : 0);
    void* mapped = ::mmap(nullptr, size_, PROT_READ, flags, fd, 0);
    if (mapped == MAP_FAILED) {
      error = "cannot map " + file.string() + ": " + std::strerror(errno);
      size_ = 0;
    } else {
      data_ = mapped;
      if (access == Access::Sequential) ::madvise(data_, size_, MADV_SEQUENTIAL);
      if (access == Access::Random) ::madvise(data_, size_, MADV_RANDOM);
    }
  }
  ::close(fd);
  return error;
}

LoadResult MappedStore::Open(const std::filesystem::path& fileName, MappedFile::Access access) {
  LoadResult result;
  // Only the size is needed before mapping; a file of the wrong size is not mapped.
  struct stat status {};
  if (::stat(fileName.c_str(), &status) != 0) {
    if (errno != ENOENT) result.readError = "cannot open " + fileName.string() + ": " + std::strerror(errno);
    return result;
  }
  if (!S_ISREG(status.st_mode)) {  // reported as unreadable, not as a short file
    result.readError = "cannot read " + fileName.string() + ": not a regular file but " + FileTypeText(status.st_mode);
    return result;
  }
  result.found = true;
  result.fileSize = static_cast<uint64_t>(status.st_size);
  if (result.Incomplete() || result.TooLong()) return result;
  if (access == MappedFile::Access::Random) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      result.readError = "cannot open " + fileName.string() + ": " + std::strerror(errno);
      return result;
    }
    // The file actually opened decides, should it have been replaced meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      result.readError = "cannot read " + fileName.string() + ": not a regular file";
      ::close(fd);
      return result;
    }
    result.fileSize = static_cast<uint64_t>(status.st_size);
    if (result.Incomplete() || result.TooLong()) {
      ::close(fd);
      return result;
    }
    fd_ = fd;
    fileName_ = fileName;
    return result;
  }
  result.readError = file_.Open(fileName, access);
  // Replaced between the two looks: judge the file actually mapped.
  if (result.readError.empty()) result.fileSize = file_.Size();
  return result;
}

MappedStore::~MappedStore() {
  if (fd_ >= 0) ::close(fd_);
}

uint8_t MappedStore::ReadByte(int32_t index) const {
  uint8_t value = 0;
  for (;;) {
    const ssize_t got = ::pread(fd_, &value, 1, index);
    if (got == 1) return value;
    if (got < 0 && errno == EINTR) continue;
    NoteReadError(index, got == 0, errno);
    return 0;
  }
}

void MappedStore::NoteReadError(int32_t index, bool fileEnds, int error) const {
  if (readError_.empty())
    readError_ = "cannot read " + fileName_.string() + " at offset " + std::to_string(index) + ": " +
                 (fileEnds ? std::string("the file ends before it") : std::strerror(error));
}

void MappedStore::GetValues(const int32_t* indices, std::size_t n, int* values) const {
  if (fd_ < 0 || n > MaxBatch) {
    for (std::size_t k = 0; k < n; ++k) values[k] = GetValue(indices[k]);
    return;
  }
  // The indices in file order, each with its place in the request.
  std::array<uint64_t, MaxBatch> order;
  for (std::size_t k = 0; k < n; ++k) order[k] = uint64_t{static_cast<uint32_t>(indices[k])} << 32 | k;
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n));
  // Bytes as read, or Unread with the reason in failure.
  constexpr int Unread = -1;
  std::array<int, MaxBatch> failure;
  std::array<uint8_t, SpanBytes> span;
  for (std::size_t first = 0; first < n;) {
    const auto start = static_cast<int64_t>(order[first] >> 32);
    std::size_t last = first;
    while (last + 1 < n && static_cast<int64_t>(order[last + 1] >> 32) - start < static_cast<int64_t>(SpanBytes))
      ++last;
    const auto length = static_cast<std::size_t>(static_cast<int64_t>(order[last] >> 32) - start + 1);
    ssize_t got = 0;
    do got = ::pread(fd_, span.data(), length, start);
    while (got < 0 && errno == EINTR);
    const int error = got < 0 ? errno : 0;
    for (std::size_t j = first; j <= last; ++j) {
      const auto k = static_cast<std::size_t>(order[j] & 0xffffffffu);
      const auto offset = static_cast<int64_t>(order[j] >> 32) - start;
      if (got > offset) {
        values[k] = span[static_cast<std::size_t>(offset)];
        failure[k] = 0;
      } else {
        // As a read of this byte alone would fail: past the end, or the error.
        values[k] = Unread;
        failure[k] = got < 0 ? error : 0;
      }
    }
    first = last + 1;
  }
  // In the order asked, as GetValue one by one notes the first fault.
  for (std::size_t k = 0; k < n; ++k) {
    if (values[k] == Unread) {
      NoteReadError(indices[k], failure[k] == 0, failure[k]);
      values[k] = 0;
    } else if (values[k] > MaxPackedDistance) [[unlikely]] {
      values[k] = NoteDamage(indices[k], static_cast<uint8_t>(values[k]));
    }
  }
}

int MappedStore::NoteDamage(int32_t index, uint8_t value) const {
  if (firstDamagedIndex_ < 0) {
    firstDamagedIndex_ = index;
    firstDamagedValue_ = value;
  }
  return 0;
}

std::string MappedStore::DescribeDamage() const {
  if (!readError_.empty()) return readError_;
  if (!Damaged()) return {};
  return "the database is damaged: the byte at offset " + std::to_string(firstDamagedIndex_) + " is " +
         std::to_string(firstDamagedValue_) + ", above " + std::to_string(MaxPackedDistance);
}

}  // namespace zv
