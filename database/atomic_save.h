// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "database/message.h"

namespace zv {

struct SaveOptions {
  // Whether the file may replace one already under its name. Without, the
  // final rename refuses atomically, and the file found there stays as it is.
  bool replace = true;
  // Checked after each part written: when true, the save stops and removes
  // what it wrote.
  const std::atomic<bool>* cancel = nullptr;
};

struct SaveResult {
  bool ok = false;
  bool cancelled = false;
  bool targetExists = false;  // without replace: a file had the name
  std::string error;          // for the user: what failed, with the system's reason; problem in English
  Message problem;

  void Fail(Message message) {
    error = message.English();
    problem = std::move(message);
  }
};

// Writes a temporary file beside the target, syncs it and renames it over
// the target, so the target is either the old file or the complete new one.
// On failure or cancel the temporary file is removed. A file-size limit
// fails the write instead of ending the program.
SaveResult SaveBytesAtomically(const uint8_t* data, std::size_t size, const std::filesystem::path& fileName,
                               const SaveOptions& options);

// Empty when a file can be made in dir, otherwise why not ("cannot write to
// DIR: " and the system's reason): found out before a build rather than after
// it. The system is asked by making a file no one sees, since a permission
// check alone passes for root in a folder root cannot write either.
std::string DirectoryWriteProblem(const std::filesystem::path& dir);
// The same as a message; empty when the directory can be written.
Message DirectoryWriteMessage(const std::filesystem::path& dir);

}  // namespace zv
