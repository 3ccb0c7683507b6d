// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/duration_text.h"

#include <cstdint>
#include <cstdio>

namespace zv {

// Formats seconds by cutting the fraction and splitting the rest; hours are not wrapped at 24, so
// 90061.9 gives "25:01:01".
std::string DurationText(double seconds) {
  const auto whole = static_cast<int64_t>(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
  return text;
}

}  // namespace zv
