#include "database/mapped_store.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (readError_.empty())
      readError_ = "cannot read " + fileName_.string() + " at offset " + std::to_string(index) + ": " +
                   (got == 0 ? std::string("the file ends before it") : std::strerror(errno));
    return 0;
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
