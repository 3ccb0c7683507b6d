// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that need no database: a position's index, squares and moves.

#include <ostream>

#include "app/cli_commands.h"
#include "board/moves.h"
#include "board/position_index.h"

namespace zv::cli {

int RunIndex(std::string_view name, Arguments args, Context& context) {
  TPosition p;
  if (!ReadPosition(name, args, context.err, p)) return ExitBadUsage;
  context.out << RankPosition(p) << '\n';
  return ExitOk;
}

int RunSquares(std::string_view name, Arguments args, Context& context) {
  TPosition p;
  if (!ReadPosition(name, args, context.err, p)) return ExitBadUsage;
  context.out << SquaresText(p) << '\n';
  return ExitOk;
}

int RunMoves(std::string_view name, Arguments args, Context& context) {
  TPosition p;
  if (!ReadPosition(name, args, context.err, p)) return ExitBadUsage;
  static TMoveList moves;  // 228 KB: too large for the stack of every caller
  GenerateSuccessors(p, moves);
  for (const TPosition& successor : moves)
    context.out << MoveText(p, successor) << '\t' << RankPosition(successor) << '\n';
  return ExitOk;
}

}  // namespace zv::cli
