// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One complete build for all the tests of this binary: BuildDatabase into a
// temporary directory, with the progress reports recorded and the written file
// read back.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "board/position_index.h"
#include "database/build.h"
#include "database/stores.h"
#include "temp_dir.h"

namespace zv {

#ifdef ZV_SANITIZED_BUILD
inline constexpr bool UnderSanitizers = true;
#else
inline constexpr bool UnderSanitizers = false;
#endif

// Under ASan and UBSan the whole build takes some 20 s, but a full
// verification many minutes; the tests that need one are skipped there.
#define SKIP_IF_FULL_VERIFY_TOO_SLOW() \
  if (UnderSanitizers) GTEST_SKIP() << "a full verification takes minutes under the sanitizers"

struct FullBuild {
  BuildResult result;
  std::vector<uint8_t> file;  // the database file as written
  std::vector<BuildProgress> progress;
  bool progressOnCallingThread = true;
};

inline const FullBuild& SharedFullBuild() {
  static const FullBuild build = [] {
    FullBuild b;
    const TempDir dir;
    BuildOptions options;
    const auto caller = std::this_thread::get_id();
    options.onProgress = [&b, caller](const BuildProgress& p) {
      b.progress.push_back(p);
      b.progressOnCallingThread = b.progressOnCallingThread && std::this_thread::get_id() == caller;
    };
    b.result = BuildDatabase(dir.path(), options);
    std::ifstream in(DatabasePath(dir.path()), std::ios::binary);
    b.file.assign(std::istreambuf_iterator<char>(in), {});
    return b;
  }();
  return build;
}

// The base of the suites that read the shared build: each test starts with a
// completed build of the whole file.
class OnFullBuild : public testing::Test {
 protected:
  void SetUp() override {
    build = &SharedFullBuild();
    ASSERT_TRUE(build->result.completed) << build->result.error;
    ASSERT_EQ(build->file.size(), static_cast<std::size_t>(PositionCount));
  }
  const FullBuild* build = nullptr;
};

}  // namespace zv
