// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A save writes a temporary file beside its target and renames it over the
// target when complete. Temporary names are the target's name, ".tmp" and 16
// hexadecimal digits.

#include <filesystem>
#include <string>
#include <vector>

#include "database/message.h"

namespace zv {

// A temporary file beside the target, locked while it is written so that
// RemoveStaleTemporaryFiles leaves it alone, and removed unless kept. While
// it exists, RemoveUnfinishedSaveFile removes it too.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  // Empty on success, else the reason for the user.
  Message Create(const std::filesystem::path& target);

  int Fd() const { return fd_; }
  const std::filesystem::path& Path() const { return path_; }
  // The file now has its final name: nothing to remove.
  void Keep() {
    kept_ = true;
    Forget();
  }

 private:
  void Record();
  void Forget();

  std::filesystem::path path_;
  int fd_ = -1;
  bool kept_ = false;
  bool recorded_ = false;
};

// The temporary files of saves to `fileName` that no live process writes
// any more (left by a killed program) are removed; returns their paths.
std::vector<std::filesystem::path> RemoveStaleTemporaryFiles(const std::filesystem::path& fileName);

}  // namespace zv
