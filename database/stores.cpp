#include "database/stores.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "database/file_size_signal.h"
#include "database/pause_points.h"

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

// Writes that bypass the page cache: the file goes from the buffer to the
// disk without first taking another 254 MB of memory, which on a virtual
// machine can cost more than the disk itself. Only whole blocks from aligned
// memory can go that way; anything else, or a file system that refuses,
// goes through the cache as usual.
class DirectWriter {
 public:
  explicit DirectWriter(int fd) : fd_(fd) {
    const int flags = ::fcntl(fd_, F_GETFL);
    direct_ = flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_DIRECT) == 0;
  }
  ~DirectWriter() { StopDirect(); }
  DirectWriter(const DirectWriter&) = delete;
  DirectWriter& operator=(const DirectWriter&) = delete;

  bool Write(const uint8_t* data, std::size_t size, int& error) {
    constexpr std::size_t Block = 4096;
    if (direct_ && (size % Block != 0 || reinterpret_cast<std::uintptr_t>(data) % Block != 0)) StopDirect();
    while (size > 0) {
      const ssize_t written = ::write(fd_, data, std::min<std::size_t>(size, std::size_t{1} << 30));
      if (written < 0) {
        if (errno == EINTR) continue;
        if (errno == EINVAL && direct_) {
          StopDirect();
          continue;
        }
        error = errno;
        return false;
      }
      data += written;
      size -= static_cast<std::size_t>(written);
      if (direct_ && size % Block != 0) StopDirect();
    }
    return true;
  }

 private:
  void StopDirect() {
    if (!direct_) return;
    direct_ = false;
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT);
  }

  int fd_;
  bool direct_ = false;
};

// Temporary names are the target's name, ".tmp" and 16 hexadecimal digits.
constexpr std::string_view TemporarySuffix = ".tmp";
constexpr std::size_t TemporaryDigits = 16;

std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
  std::random_device entropy;
  char digits[TemporaryDigits + 1];
  std::snprintf(digits, sizeof digits, "%08x%08x", entropy(), entropy());
  std::filesystem::path temporary = target;
  temporary += std::string(TemporarySuffix) + digits;
  return temporary;
}

// Also the names of earlier versions, which had fewer digits.
bool IsTemporaryNameOf(const std::string& name, const std::string& targetName) {
  const std::string prefix = targetName + std::string(TemporarySuffix);
  if (name.size() <= prefix.size() || name.size() > prefix.size() + TemporaryDigits) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// The temporary file of the save in progress, kept where a signal handler
// may read it: no allocation, no lock. One save at a time is recorded.
char unfinishedPath[4096];
std::atomic<bool> unfinishedClaimed{false};
std::atomic<bool> unfinishedRecorded{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");

// A temporary file beside the target, locked while it is written so that
// RemoveStaleTemporaryFiles leaves it alone, and removed unless kept.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!kept_ && fd_ >= 0) ::unlink(path_.c_str());
    Forget();
    if (fd_ >= 0) ::close(fd_);
  }

  // Empty on success, else the reason for the user.
  std::string Create(const std::filesystem::path& target) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      path_ = TemporaryNameBeside(target);
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return "cannot create " + path_.string() + ": " + SystemReason(errno);
      // A cleaner that opened the name in the moment before the lock holds
      // it and removes it: take another name.
      struct stat status {};
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &status) == 0 && status.st_nlink > 0) {
        fd_ = fd;
        Record();
        return {};
      }
      ::close(fd);
    }
    return "cannot create a temporary file beside " + target.string();
  }

  int Fd() const { return fd_; }
  const std::filesystem::path& Path() const { return path_; }
  // The file now has its final name: nothing to remove.
  void Keep() {
    kept_ = true;
    Forget();
  }

 private:
  void Record() {
    const std::string& text = path_.native();
    bool expected = false;
    if (text.size() >= sizeof unfinishedPath || !unfinishedClaimed.compare_exchange_strong(expected, true)) return;
    std::memcpy(unfinishedPath, text.c_str(), text.size() + 1);
    recorded_ = true;
    unfinishedRecorded.store(true);
  }
  void Forget() {
    if (!recorded_) return;
    unfinishedRecorded.store(false);
    unfinishedClaimed.store(false);
    recorded_ = false;
  }

  std::filesystem::path path_;
  int fd_ = -1;
  bool kept_ = false;
  bool recorded_ = false;
};

// rename() that fails with EEXIST instead of replacing; errno-style result.
int RenameWithoutReplacing(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // A file system without it: a second name, which link() refuses to take
  // from an existing file, then the temporary name removed.
  if (::link(from, to) != 0) return errno;
  ::unlink(from);
  return 0;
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

SaveResult TBuf::SaveToFile(const std::filesystem::path& fileName, const SaveOptions& options) const {
  SaveResult result;
  TemporaryFile temporary;
  if (std::string error = temporary.Create(fileName); !error.empty()) {
    result.error = std::move(error);
    return result;
  }
  const auto fail = [&](const std::string& what, int error) {
    result.error = what + " " + temporary.Path().string() + ": " + SystemReason(error);
    return result;
  };
  const auto cancelled = [&] { return options.cancel != nullptr && options.cancel->load(); };

  constexpr std::size_t PartBytes = std::size_t{8} << 20;
  const auto size = static_cast<std::size_t>(PositionCount);
  {
    const FileSizeSignalBlocked noSignal;
    DirectWriter writer(temporary.Fd());
    for (std::size_t done = 0; done < size; done += PartBytes) {
      if (cancelled()) {
        result.cancelled = true;
        return result;
      }
      int error = 0;
      if (!writer.Write(data_.get() + done, std::min(PartBytes, size - done), error))
        return fail("cannot write", error);
      ReachPausePoint(PausePoint::PartWritten);
    }
  }
  if (::fsync(temporary.Fd()) != 0) return fail("cannot sync", errno);
  if (cancelled()) {
    result.cancelled = true;
    return result;
  }
  const int renameError = options.replace ? (::rename(temporary.Path().c_str(), fileName.c_str()) == 0 ? 0 : errno)
                                          : RenameWithoutReplacing(temporary.Path().c_str(), fileName.c_str());
  if (renameError == EEXIST && !options.replace) {
    result.targetExists = true;
    result.error = fileName.string() + " already exists";
    return result;
  }
  if (renameError != 0) {
    result.error =
        "cannot rename " + temporary.Path().string() + " to " + fileName.string() + ": " + SystemReason(renameError);
    return result;
  }
  temporary.Keep();
  // Make the rename itself durable; a failure here leaves a complete file.
  const std::filesystem::path directory = fileName.has_parent_path() ? fileName.parent_path() : ".";
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) ::fsync(dir.fd);
  result.ok = true;
  return result;
}

std::string DirectoryWriteProblem(const std::filesystem::path& dir) {
  FileDescriptor probe(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (probe.fd >= 0) return {};
  int error = errno;
  // File systems without unnamed files: the permissions have to do.
  if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)
    error = ::access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
  return error == 0 ? std::string() : "cannot write to " + dir.string() + ": " + SystemReason(error);
}

std::vector<std::filesystem::path> RemoveStaleTemporaryFiles(const std::filesystem::path& fileName) {
  std::vector<std::filesystem::path> removed;
  const std::filesystem::path directory = fileName.has_parent_path() ? fileName.parent_path() : ".";
  const std::string targetName = fileName.filename().string();
  std::error_code error;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path& path = it->path();
    if (!IsTemporaryNameOf(path.filename().string(), targetName)) continue;
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (file.fd < 0 || ::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
    // A save in progress holds the lock until its file has its final name.
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) continue;
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) continue;
    if (::unlink(path.c_str()) == 0) removed.push_back(path);
  }
  return removed;
}

void RemoveUnfinishedSaveFile() noexcept {
  if (unfinishedRecorded.load()) ::unlink(unfinishedPath);
}

std::string FileTypeText(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFDIR:
      return "a directory";
    case S_IFIFO:
      return "a FIFO";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    case S_IFLNK:
      return "a symbolic link";
    case S_IFREG:
      return "a regular file";
    default:
      return "of an unknown type";
  }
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
  // Without blocking: opening a FIFO would otherwise wait for a writer.
  FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.fd < 0) {
    if (errno != ENOENT) result.readError = "cannot open " + fileName.string() + ": " + SystemReason(errno);
    return result;
  }
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) {
    result.readError = "cannot read " + fileName.string() + ": " + SystemReason(errno);
    return result;
  }
  if (!S_ISREG(status.st_mode)) {
    result.readError = "cannot read " + fileName.string() + ": not a regular file but " + FileTypeText(status.st_mode);
    return result;
  }
  result.found = true;
  result.fileSize = static_cast<uint64_t>(status.st_size);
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
    if (have < want) {
      // The file had more when it was opened: it was cut short meanwhile.
      if (result.readError.empty() && next < std::min(wanted, result.fileSize))
        result.readError = "cannot read " + fileName.string() + ": it ended after " + std::to_string(next) +
                           " bytes, though it had " + std::to_string(result.fileSize) +
                           " when it was opened: it changed while it was being read";
      break;
    }
    ReachPausePoint(PausePoint::PartRead);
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
