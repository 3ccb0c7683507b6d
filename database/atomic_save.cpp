// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/atomic_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "database/direct_writer.h"
#include "database/file_size_signal.h"
#include "database/pause_points.h"
#include "database/posix_file.h"
#include "database/rename_without_replacing.h"
#include "database/temporary_files.h"

namespace zv {

// The steps run in a fixed order: write, sync, rename, then sync of the folder. Each return before
// Keep leaves temporary to remove its file as it goes out of scope, so the failure paths need no
// cleanup of their own.
SaveResult SaveBytesAtomically(const uint8_t* data, std::size_t size, const std::filesystem::path& fileName,
                               const SaveOptions& options) {
  SaveResult result;
  TemporaryFile temporary;
  if (Message problem = temporary.Create(fileName); !problem.Empty()) {
    result.Fail(std::move(problem));
    return result;
  }
  const auto fail = [&](std::string_view pattern, int error) {
    result.Fail({pattern, {temporary.Path().string()}, error});
    return result;
  };
  const auto cancelled = [&] { return options.cancel != nullptr && options.cancel->load(); };

  // Parts of 8 MiB set how often a cancel is noticed: 20 MiB go out as 8, 8 and 4, with a check
  // before each. With size 0 the loop is skipped and an empty file is saved.
  constexpr std::size_t PartBytes = std::size_t{8} << 20;
  {
    const FileSizeSignalBlocked noSignal;
    DirectWriter writer(temporary.Fd());
    for (std::size_t done = 0; done < size; done += PartBytes) {
      if (cancelled()) {
        result.cancelled = true;
        return result;
      }
      int error = 0;
      if (!writer.Write(data + done, std::min(PartBytes, size - done), error))
        return fail(QT_TRANSLATE_NOOP("Engine", "cannot write %1: %2"), error);
      ReachPausePoint(PausePoint::PartWritten);
    }
  }
  // The contents must reach the disk before the name does; otherwise a crash after the rename
  // could leave the target's name on incomplete data.
  if (::fsync(temporary.Fd()) != 0) return fail(QT_TRANSLATE_NOOP("Engine", "cannot sync %1: %2"), errno);
  // The last chance to cancel: once the rename is done, the target has changed and the save counts
  // as made.
  if (cancelled()) {
    result.cancelled = true;
    return result;
  }
  // Both ways yield 0 or an error number. errno is read only when rename fails, since a successful
  // call does not reset it.
  const int renameError = options.replace ? (::rename(temporary.Path().c_str(), fileName.c_str()) == 0 ? 0 : errno)
                                          : RenameWithoutReplacing(temporary.Path().c_str(), fileName.c_str());
  if (renameError == EEXIST && !options.replace) {
    result.targetExists = true;
    result.Fail({QT_TRANSLATE_NOOP("Engine", "%1 already exists"), {fileName.string()}});
    return result;
  }
  if (renameError != 0) {
    result.Fail({QT_TRANSLATE_NOOP("Engine", "cannot rename %1 to %2: %3"),
                 {temporary.Path().string(), fileName.string()},
                 renameError});
    return result;
  }
  // Only now, as the file has moved to the target's name and there is no temporary one left to
  // remove.
  temporary.Keep();
  // Make the rename itself durable; a failure here leaves a complete file.
  const std::filesystem::path directory = fileName.has_parent_path() ? fileName.parent_path() : ".";
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) ::fsync(dir.fd);
  result.ok = true;
  return result;
}

Message DirectoryWriteMessage(const std::filesystem::path& dir) {
  // O_TMPFILE makes a file without a name, which vanishes when probe closes it, so nothing has to
  // be deleted.
  FileDescriptor probe(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (probe.fd >= 0) return {};
  int error = errno;
  // File systems without unnamed files: the permissions have to do.
  if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)
    error = ::access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
  if (error == 0) return {};
  return {QT_TRANSLATE_NOOP("Engine", "cannot write to %1: %2"), {dir.string()}, error};
}

std::string DirectoryWriteProblem(const std::filesystem::path& dir) {
  const Message problem = DirectoryWriteMessage(dir);
  return problem.Empty() ? std::string() : problem.English();
}

}  // namespace zv
