// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a long command (build, verify) shows while it runs.

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

#include "app/cli_context.h"

namespace zv::cli {

// One line on a terminal, redrawn in place: a bar and a text.
class ProgressBar {
 public:
  explicit ProgressBar(std::ostream& err) : err_(err) {}
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar() { Finish(); }

  void Show(double fraction, std::string_view text) {
    constexpr int Width = 30;
    const int filled = std::clamp(static_cast<int>(fraction * Width), 0, Width);
    std::string line = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(Width - filled), '.') + "] ";
    line += text;
    line += "\033[K";
    if (line == last_) return;
    err_ << line << std::flush;
    last_ = std::move(line);
  }

  void Finish() {
    if (last_.empty()) return;
    err_ << '\n' << std::flush;
    last_.clear();
  }

 private:
  std::ostream& err_;
  std::string last_;
};

// The system may refuse threads (a process limit, no address space for their
// stacks): the work then runs on fewer, and says so.
void ReportFewerThreads(Context& context, std::string_view command, int threads);

}  // namespace zv::cli
