// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that read a few placements' distances: analyze, solve, review,
// difficulty and random.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/cli_batch.h"
#include "app/cli_commands.h"
#include "app/cli_json.h"
#include "app/cli_options.h"
#include "app/cli_store.h"
#include "board/moves.h"
#include "board/position_index.h"
#include "database/analysis.h"
#include "database/difficulty.h"
#include "database/explore.h"
#include "database/mapped_store.h"
#include "database/play.h"

namespace zv::cli {

namespace {

// As on the board while it is being edited: a position of other than ten
// pieces is answered with the message alone, no database needed. Returns
// whether it was answered.
bool AnsweredWrongPieceCount(const TPosition& p, bool json, std::ostream& out) {
  // False sends the caller on to open the database; for any other count the answer is printed here
  // and the caller ends with success.
  if (PieceCount(p) == PiecesInPlacement) return false;
  if (json) {
    std::string text;
    AppendWrongPieceCountJson(text, p);
    out << text << '\n';
  } else {
    out << WrongPieceCountText << '\n';
  }
  return true;
}

// Splits the words of `review` into its POSITION (an index, or the square
// names that lead) and the moves that follow.
void SplitPositionAndMoves(const std::vector<std::string>& words, std::string& position,
                           std::vector<std::string>& moves) {
  // Split again because one quoted argument may hold several words: "c3 d4" as a single argument
  // and as two give the same tokens.
  std::vector<std::string> tokens;
  for (const std::string& word : words)
    for (const std::string_view token : SplitWords(word)) tokens.emplace_back(token);
  std::size_t positionTokens = 0;
  // An index is one token, so everything after it is a move. Otherwise the leading two-character
  // tokens are squares: "c3 d4 c3c4" gives the position "c3 d4" and the move "c3c4". A
  // two-character token after the first move counts as a move.
  if (!tokens.empty() && LooksLikeIndex(tokens[0])) {
    positionTokens = 1;
  } else {
    while (positionTokens < tokens.size() && tokens[positionTokens].size() == 2) ++positionTokens;
  }
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (k < positionTokens) {
      position += (position.empty() ? "" : " ") + tokens[k];
    } else {
      moves.push_back(tokens[k]);
    }
  }
}

// Why the move cannot be played from p, reached after movesBefore moves.
std::string IllegalMoveReason(const TPosition& p, std::size_t movesBefore, std::string_view text) {
  // The tests go from general to specific, and the first that applies gives the reason. The text
  // must parse before any square can be looked up.
  const std::optional<SquareMove> move = ParseMoveText(text);
  if (!move) return "not a move (a move is two squares, such as d5e5)";
  // Comes before the piece tests, since on the goal even a move the pieces could make is refused.
  if (p == GoalPosition())
    return movesBefore == 0 ? "the position is the goal, where the game ends"
                            : "the goal was reached at move " + std::to_string(movesBefore) + ", where the game ends";
  const std::string from(SquareName(move->from));
  const std::string to(SquareName(move->to));
  if (p[move->from] != Piece) return "no piece on " + from;
  if (p[move->to] == Piece) return to + " is taken";
  // Reached by elimination: the start holds a piece and the target is free, so only the way
  // between them is left to blame.
  return "the piece on " + from + " cannot reach " + to;
}

// --seed S, else a fresh one.
uint64_t SeedOf(const Invocation& invocation) {
  if (invocation.seed) return *invocation.seed;
  std::random_device entropy;
  // Joins two 32-bit draws into one 64-bit seed. The first is widened before the shift, as
  // shifting a 32-bit value by 32 is undefined.
  return (uint64_t{entropy()} << 32) | entropy();
}

}  // namespace

// Answers for one placement, or passes the whole job to RunAnalyzeBatch. Exit codes separate a
// wrong call (ExitBadUsage) from a database that cannot be opened or read (ExitFailure).
int RunAnalyze(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption | JsonOption | BatchOption, context, invocation)) return ExitBadUsage;
  if (invocation.batch) {
    // A batch takes no position on the command line, so a stray word is refused instead of being
    // ignored.
    if (!ExpectNoWords(name, invocation, context)) return ExitBadUsage;
    return RunAnalyzeBatch(name, invocation, context);
  }
  TPosition p;
  // Any lets other piece counts through, so that they get the ordinary answer below and not a
  // usage error.
  if (!ReadPosition(name, invocation.words, context.err, p, PieceCountRule::Any)) return ExitBadUsage;
  std::ostream& out = context.out;
  if (AnsweredWrongPieceCount(p, invocation.json, out)) return ExitOk;
  MappedStore store;
  if (!OpenMappedStore(name, invocation.dir, store, context)) return ExitFailure;

  const auto analysis = std::make_unique<PlacementAnalysis>();
  analysis->Start(ToPlacementSet(p));
  analysis->Finish(store);
  // Damage can show only once Finish has read the store, and it must be checked before printing,
  // or values from unreadable bytes would go out as an answer.
  if (ReportDamageRead(name, store, invocation.dir, context)) return ExitFailure;
  if (invocation.json) {
    std::string text;
    AppendAnalysisJson(text, *analysis);
    out << text << '\n';
    return ExitOk;
  }
  // The plain form is the distance, then one line per move with its total after a tab, then one
  // line with the best total of each piece.
  out << analysis->Distance() << '\n';
  for (int r = 0; r < analysis->MoveCount(); ++r) {
    const MoveSquares move = analysis->RowMove(r);
    // The analysis numbers squares by playable index while SquareName wants a cell, hence the
    // conversion.
    out << SquareName(CellOfPlayableIndex(move.from)) << SquareName(CellOfPlayableIndex(move.to)) << '\t'
        << analysis->RowTotal(r) << '\n';
  }
  out << "pieces";
  for (int square = 0; square < SquareCount; ++square)
    if (analysis->Best(square) != PlacementAnalysis::NoMove)
      out << ' ' << SquareName(CellOfPlayableIndex(square)) << '=' << analysis->Best(square);
  out << '\n';
  return ExitOk;
}

// Prints one optimal line to the goal, each move with the distance left after it. Nothing is
// printed until the line is complete and the store has been checked.
int RunSolve(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption | JsonOption, context, invocation)) return ExitBadUsage;
  TPosition p;
  if (!ReadPosition(name, invocation.words, context.err, p)) return ExitBadUsage;
  MappedStore store;
  if (!OpenMappedStore(name, invocation.dir, store, context)) return ExitFailure;

  const OptimalLineResult line = OptimalLine(p, store);
  // Tested before line.ok, so that a line broken off by a damaged file is reported as damage and
  // not by the error that followed from it.
  if (ReportDamageRead(name, store, invocation.dir, context)) return ExitFailure;
  if (!line.ok) {
    Complain(context, name) << line.error << '\n';
    return ExitFailure;
  }
  if (invocation.json) {
    context.out << JsonText(OptimalLineJson(p, line)) << '\n';
    return ExitOk;
  }
  for (const LineStep& step : line.steps) context.out << step.notation << '\t' << step.distanceLeft << '\n';
  return ExitOk;
}

// Scores the played moves in two passes of ScoreLine: the first only checks that they are legal,
// the second looks up real distances. A mistyped move is therefore reported even where there is no
// database.
int RunReview(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption, context, invocation)) return ExitBadUsage;
  std::string positionText;
  std::vector<std::string> moves;
  SplitPositionAndMoves(invocation.words, positionText, moves);
  TPosition start;
  // The joined text is passed as a list of one argument. When no position was given the list is
  // empty, so ReadPosition sees a missing argument and not a blank one.
  if (!ReadPosition(name, positionText.empty() ? Arguments() : Arguments(&positionText, 1), context.err, start))
    return ExitBadUsage;
  if (moves.empty()) {
    Complain(context, name) << "missing MOVES: the moves played, such as d5e5 f6g6\n";
    return ExitBadUsage;
  }
  // Legal or not is known without the database.
  const LineScore played = ScoreLine(start, moves, [](int32_t) { return 0; });
  if (!played.Legal()) {
    // played.moves holds the moves accepted before the bad one, so the last of them gives the
    // board it was tried on; if the very first move fails, that is the start.
    const TPosition& before = played.moves.empty() ? start : played.moves.back().after;
    Complain(context, name) << "move " << played.illegalNumber << ", " << played.illegalText << ": "
                            << IllegalMoveReason(before, played.moves.size(), played.illegalText) << '\n';
    return ExitBadUsage;
  }
  MappedStore store;
  if (!OpenMappedStore(name, invocation.dir, store, context)) return ExitFailure;

  // The same moves again, now with distances read from the store; the lambda borrows the store,
  // which must stay open during the call.
  const LineScore score = ScoreLine(start, moves, [&store](int32_t index) { return store.GetValue(index); });
  if (ReportDamageRead(name, store, invocation.dir, context)) return ExitFailure;
  std::ostream& out = context.out;
  for (const ScoredMove& move : score.moves)
    out << move.notation << '\t' << move.distanceAfter << '\t' << move.lost << '\n';
  // Five moves from a start at distance 3 print "solved in 5, optimal 3". A line that stops short
  // shows the distance still to go.
  if (score.solved) {
    out << "solved in " << score.moves.size() << ", optimal " << score.startDistance << '\n';
  } else {
    out << "not solved: distance " << score.FinalDistance() << " left\n";
  }
  return ExitOk;
}

// Follows the same order as RunAnalyze: parse, answer wrong piece counts without a database, open,
// measure, check for damage, print.
int RunDifficulty(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption | JsonOption, context, invocation)) return ExitBadUsage;
  TPosition p;
  if (!ReadPosition(name, invocation.words, context.err, p, PieceCountRule::Any)) return ExitBadUsage;
  std::ostream& out = context.out;
  if (AnsweredWrongPieceCount(p, invocation.json, out)) return ExitOk;
  MappedStore store;
  // The walk reads bytes all over the file: every cached page is mapped at
  // once rather than one fault at a time.
  if (!OpenMappedStore(name, invocation.dir, store, context, MappedFile::Access::Everything)) return ExitFailure;

  const Difficulty difficulty = MeasureDifficulty(p, store);
  if (ReportDamageRead(name, store, invocation.dir, context)) return ExitFailure;
  if (!difficulty.ok) {
    Complain(context, name) << difficulty.error << '\n';
    return ExitFailure;
  }
  if (invocation.json) {
    out << JsonText(DifficultyJson(p, difficulty)) << '\n';
    return ExitOk;
  }
  char measures[96];
  // Fixed decimals apply to this text form only; the JSON above carries the unrounded values.
  std::snprintf(measures, sizeof measures, "onlyMoves %.2f\nbits %.1f\n", difficulty.onlyMoves, difficulty.bits);
  // Band::None has to be caught before BandName is asked; here it prints as "none", where the JSON
  // has null.
  out << "distance " << difficulty.distance << "\nlines " << LineCountText(difficulty.lines) << '\n'
      << measures << "band " << (difficulty.band == Band::None ? "none" : BandName(difficulty.band)) << '\n';
  for (const DifficultyStep& step : difficulty.steps)
    out << MoveText(step.move) << '\t' << step.optimal << '\t' << step.legal << (step.Only() ? "\tonly" : "") << '\n';
  return ExitOk;
}

// Draws one placement at a given distance, optionally of a given band, and prints its squares. All
// options are checked before the database is opened, so a wrong call fails at once.
int RunRandom(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption | DistanceOption | SeedOption | BandOption, context, invocation))
    return ExitBadUsage;
  if (!ExpectNoWords(name, invocation, context)) return ExitBadUsage;
  // The distance has no default, and an optional tells a missing one from --distance 0, which is
  // allowed without a band.
  if (!invocation.distance) {
    Complain(context, name) << "missing --distance K (0 to " << MaxPackedDistance << ")\n";
    return ExitBadUsage;
  }
  if (invocation.band) {
    if (*invocation.distance < 1 || *invocation.distance > MaxBandDistance) {
      Complain(context, name) << "--band needs --distance from 1 to " << MaxBandDistance
                              << ": the goal has no band, and no placement is farther\n";
      return ExitBadUsage;
    }
  }
  MappedStore store;
  // The plain draw reads the file once through; a band's draws count every
  // byte, then walk their optimal lines.
  const MappedFile::Access access = invocation.band ? MappedFile::Access::Everything : MappedFile::Access::Sequential;
  if (!OpenMappedStore(name, invocation.dir, store, context, access)) return ExitFailure;

  const uint64_t seed = SeedOf(invocation);
  // Generic because it serves both draws below, needing only ok, error and position from the
  // result. The draw is an argument and so has finished before the damage check in here runs.
  const auto answer = [&](const auto& drawn) {
    if (ReportDamageRead(name, store, invocation.dir, context)) return ExitFailure;
    if (!drawn.ok) {
      Complain(context, name) << drawn.error << '\n';
      return ExitFailure;
    }
    context.out << SquaresText(drawn.position) << '\n';
    return ExitOk;
  };
  if (invocation.band) return answer(RandomPlacementInBand(*invocation.distance, *invocation.band, seed, store));
  return answer(RandomPlacementAtDistance(*invocation.distance, seed, store));
}

}  // namespace zv::cli
