// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/mapped_store.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <vector>

#include "database/mapping_advice.h"
#include "database/pause_points.h"
#include "database/posix_file.h"

namespace zv {

namespace {

// The mappings a SIGBUS may come from, for the handler: no lock, no
// allocation. A slot is taken by setting its start.
struct WatchedMapping {
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> changed{false};
};
static_assert(std::atomic<uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read in a signal handler");

constexpr int WatchedSlots = 16;
WatchedMapping watched[WatchedSlots];
struct sigaction busActionBefore {};

// Replaces the whole mapping by zeros, so that the read that faulted and
// every later one succeed, and notes it; the mapping's owner reports it. A
// SIGBUS from anywhere else gets the action there was before.
extern "C" void OnBusError(int signal, siginfo_t* info, void*) {
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (WatchedMapping& mapping : watched) {
    const uintptr_t begin = mapping.begin.load();
    const uintptr_t end = mapping.end.load();
    if (begin == 0 || address < begin || address >= end) continue;
    // A bare system call, as safe in a handler as the ones on the list.
    if (::mmap(reinterpret_cast<void*>(begin), end - begin, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
               0) == MAP_FAILED)
      break;
    mapping.changed.store(true);
    return;
  }
  ::sigaction(SIGBUS, &busActionBefore, nullptr);
  // A fault happens again on return and meets that action; a signal that
  // someone sent is sent again.
  if (info->si_code <= 0) ::raise(signal);
}

int WatchMapping(const void* data, std::size_t size) {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &busActionBefore) == 0;
  }();
  if (!installed) return -1;
  const auto begin = reinterpret_cast<uintptr_t>(data);
  for (int slot = 0; slot < WatchedSlots; ++slot) {
    WatchedMapping& mapping = watched[slot];
    uintptr_t free = 0;
    if (!mapping.begin.compare_exchange_strong(free, UINTPTR_MAX)) continue;
    mapping.changed.store(false);
    mapping.end.store(begin + size);
    mapping.begin.store(begin);
    return slot;
  }
  return -1;  // more files mapped at once than ever happens: a SIGBUS ends the program as it would
}

}  // namespace

MappedFile::~MappedFile() {
  if (watchSlot_ >= 0) {
    watched[watchSlot_].end.store(0);
    watched[watchSlot_].begin.store(0);
  }
  if (data_ != nullptr) ::munmap(data_, size_);
}

bool MappedFile::Changed() const { return watchSlot_ >= 0 && watched[watchSlot_].changed.load(); }

std::string MappedFile::DescribeChange() const {
  struct stat status {};
  if (::stat(file_.c_str(), &status) == 0 && static_cast<uint64_t>(status.st_size) < size_)
    return file_.string() + " changed while it was being read: it has " + std::to_string(status.st_size) +
           " bytes now, " + std::to_string(size_) + " when it was opened";
  return "cannot read " + file_.string() + ": a part of it could not be read while it was in use";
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
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
      error = "cannot map " + file.string() + ": " + std::strerror(errno);
      size_ = 0;
    } else {
      data_ = mapped;
      file_ = file;
      watchSlot_ = WatchMapping(data_, size_);
      AdviseKernel(data_, size_, access);
    }
  }
  ::close(fd);
  if (data_ != nullptr) ReachPausePoint(PausePoint::FileMapped);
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
  if (fd_ < 0) {
    for (std::size_t k = 0; k < n; ++k) values[k] = GetValue(indices[k]);
    return;
  }
  // The indices in file order, each with its place in the request.
  std::vector<uint64_t> order(n);
  for (std::size_t k = 0; k < n; ++k) order[k] = uint64_t{static_cast<uint32_t>(indices[k])} << 32 | k;
  std::sort(order.begin(), order.end());
  // Bytes as read, or Unread with the reason in failure.
  constexpr int Unread = -1;
  std::vector<int> failure(n);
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
  if (file_.Changed()) return file_.DescribeChange();
  if (!readError_.empty()) return readError_;
  if (!Damaged()) return {};
  return "the database is damaged: the byte at offset " + std::to_string(firstDamagedIndex_) + " is " +
         std::to_string(firstDamagedValue_) + ", above " + std::to_string(MaxPackedDistance);
}

}  // namespace zv
