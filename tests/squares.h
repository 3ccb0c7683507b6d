// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "board/position_index.h"
#include "board/position_text.h"

namespace zv {

// The position holding exactly the named squares, any number of them.
inline TPosition Squares(std::string_view text) {
  const ParsedPosition parsed = ParsePosition(text, PieceCountRule::Any);
  EXPECT_TRUE(parsed.ok) << parsed.error;
  return parsed.position;
}

inline TPosition Unranked(int32_t index) {
  TPosition p;
  UnrankPosition(index, p);
  return p;
}

}  // namespace zv
