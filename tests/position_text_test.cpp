// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/position_text.h"

#include <gtest/gtest.h>

#include "board/position_index.h"

namespace zv {
namespace {

TEST(PositionText, AcceptsSquaresInAnyOrderCaseAndSeparatorOrAnIndex) {
  const TPosition goal = GoalPosition();
  // The texts mix upper case, commas, a tab and reversed order; the index may carry a plus sign, a
  // leading zero or outer spaces.
  for (const char* text :
       {"h5 g6 h6 f7 g7 h7 e8 f8 g8 h8", "H8,g8 , F8 e8\th7 g7 f7 h6 g6 h5", "44989", "+44989", "  044989 "}) {
    const ParsedPosition parsed = ParsePosition(text);
    EXPECT_TRUE(parsed.ok) << text << ": " << parsed.error;
    EXPECT_EQ(parsed.position, goal) << text;
  }
  EXPECT_EQ(SquaresText(goal), "h5 g6 h6 f7 g7 h7 e8 f8 g8 h8");
}

TEST(PositionText, RejectsWhatIsNotAPosition) {
  struct Case {
    const char* text;
    const char* errorPart;
  };
  // 254186856 is one past the last index, and the 23-digit number must be refused as out of range
  // instead of wrapping to a valid one. Two numbers are not an index: the text is then read as
  // squares, and the first number is reported as an unknown one.
  const Case cases[] = {
      {"h5 g6 h6 f7 g7 h7 e8 f8 g8 i8", "unknown square 'i8'"},
      {"h5 g6 h6 f7 g7 h7 e8 f8 g8 H5", "h5 is given twice"},
      {"h5 g6 h6 f7 g7 h7 e8 f8 g8", "exactly 10 pieces, got 9"},
      {"h5 g6 h6 f7 g7 h7 e8 f8 g8 h8 c3", "exactly 10 pieces, got 11"},
      {"", "exactly 10 pieces, got 0"},
      {"254186856", "out of range"},
      {"-1", "out of range"},
      {"99999999999999999999999", "out of range"},
      {"44989 44990", "unknown square '44989'"},
  };
  for (const Case& c : cases) {
    const ParsedPosition parsed = ParsePosition(c.text);
    EXPECT_FALSE(parsed.ok) << c.text;
    // Only a part of the message is compared, so the wording around it is free to change.
    EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << c.text << " -> " << parsed.error;
  }
}

// Any lifts the count rule alone: nine pieces and an empty text pass, while a square given twice
// is still an error.
TEST(PositionText, AnyCountRuleAcceptsOtherSetsOfDistinctSquares) {
  const ParsedPosition nine = ParsePosition("c3 d3 e3 f3 g3 h3 c4 d4 e4", PieceCountRule::Any);
  ASSERT_TRUE(nine.ok) << nine.error;
  EXPECT_EQ(PieceCount(nine.position), 9);
  EXPECT_TRUE(ParsePosition("", PieceCountRule::Any).ok);
  EXPECT_FALSE(ParsePosition("c3 c3", PieceCountRule::Any).ok);
}

}  // namespace
}  // namespace zv
