// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/temporary_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>
#include <system_error>

#include "database/posix_file.h"
#include "database/unfinished_save.h"

namespace zv {

namespace {

constexpr std::string_view TemporarySuffix = ".tmp";
constexpr std::size_t TemporaryDigits = 16;

std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
  std::random_device entropy;
  char digits[TemporaryDigits + 1];
  // Two 32-bit values printed with %08x fill the 16 digits exactly.
  std::snprintf(digits, sizeof digits, "%08x%08x", entropy(), entropy());
  std::filesystem::path temporary = target;
  temporary += std::string(TemporarySuffix) + digits;
  return temporary;
}

// Also the names of earlier versions, which had fewer digits.
bool IsTemporaryNameOf(const std::string& name, const std::string& targetName) {
  const std::string prefix = targetName + std::string(TemporarySuffix);
  // At least one digit is required, so the bare prefix is no match, and at most 16.
  if (name.size() <= prefix.size() || name.size() > prefix.size() + TemporaryDigits) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// The file is unlinked while still recorded, so a signal in between cannot leave it behind, and
// while still locked, since closing fd_ gives up the lock.
TemporaryFile::~TemporaryFile() {
  if (!kept_ && fd_ >= 0) ::unlink(path_.c_str());
  Forget();
  if (fd_ >= 0) ::close(fd_);
}

Message TemporaryFile::Create(const std::filesystem::path& target) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    path_ = TemporaryNameBeside(target);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // O_EXCL refuses an existing file, so a name clash costs one of the eight attempts; any other
    // error ends them at once.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      // Copied first, because building the strings for the message may change errno.
      const int error = errno;
      return {QT_TRANSLATE_NOOP("Engine", "cannot create %1: %2"), {path_.string()}, error};
    }
    // A cleaner that opened the name in the moment before the lock holds
    // it and removes it: take another name.
    struct stat status {};
    // The link count is read once the lock is held, as only from then on does a cleaner leave the
    // file alone.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &status) == 0 && status.st_nlink > 0) {
      fd_ = fd;
      Record();
      return {};
    }
    ::close(fd);
  }
  return {QT_TRANSLATE_NOOP("Engine", "cannot create a temporary file beside %1"), {target.string()}};
}

void TemporaryFile::Record() { recorded_ = RecordUnfinishedSave(path_.native()); }

void TemporaryFile::Forget() {
  // A save that got no record must not clear the one another save holds.
  if (!recorded_) return;
  ForgetUnfinishedSave();
  recorded_ = false;
}

std::vector<std::filesystem::path> RemoveStaleTemporaryFiles(const std::filesystem::path& fileName) {
  std::vector<std::filesystem::path> removed;
  const std::filesystem::path directory = fileName.has_parent_path() ? fileName.parent_path() : ".";
  const std::string targetName = fileName.filename().string();
  std::error_code error;
  // A directory that cannot be read ends the loop through error instead of throwing.
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path& path = it->path();
    if (!IsTemporaryNameOf(path.filename().string(), targetName)) continue;
    // O_NONBLOCK keeps a FIFO of that name from blocking the open, and O_NOFOLLOW refuses a
    // symbolic link.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (file.fd < 0 || ::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
    // A save in progress holds the lock until its file has its final name.
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) continue;
    struct stat named {};
    // The name may have been renamed or replaced since the open; the same device and inode show
    // that it still stands for the file locked here.
    if (::lstat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) continue;
    if (::unlink(path.c_str()) == 0) removed.push_back(path);
  }
  return removed;
}

}  // namespace zv
