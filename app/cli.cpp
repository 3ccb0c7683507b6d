#include "app/cli.h"

#include <algorithm>
#include <ostream>
#include <span>
#include <string_view>

#include "board/moves.h"
#include "board/position_index.h"
#include "board/position_text.h"

namespace zv {

namespace {

using Arguments = std::span<const std::string>;

struct Command {
  std::string_view name;
  std::string_view synopsis;
  std::string_view summary;
  int (*run)(Arguments args, std::ostream& out, std::ostream& err);
};

std::string JoinWords(Arguments args) {
  std::string text;
  for (const std::string& a : args) {
    if (!text.empty()) text += ' ';
    text += a;
  }
  return text;
}

// Parses the command's arguments as one POSITION; reports and returns false on bad input.
bool ReadPosition(std::string_view command, Arguments args, std::ostream& err, TPosition& position) {
  if (args.empty()) {
    err << "zorventala-cli " << command << ": missing POSITION (ten squares or an index)\n";
    return false;
  }
  const ParsedPosition parsed = ParsePosition(JoinWords(args));
  if (!parsed.ok) {
    err << "zorventala-cli " << command << ": " << parsed.error << '\n';
    return false;
  }
  position = parsed.position;
  return true;
}

int RunIndex(Arguments args, std::ostream& out, std::ostream& err) {
  TPosition p;
  if (!ReadPosition("index", args, err, p)) return ExitBadUsage;
  out << RankPosition(p) << '\n';
  return ExitOk;
}

int RunSquares(Arguments args, std::ostream& out, std::ostream& err) {
  TPosition p;
  if (!ReadPosition("squares", args, err, p)) return ExitBadUsage;
  out << SquaresText(p) << '\n';
  return ExitOk;
}

int RunMoves(Arguments args, std::ostream& out, std::ostream& err) {
  TPosition p;
  if (!ReadPosition("moves", args, err, p)) return ExitBadUsage;
  static TMoveList moves;  // 228 KB: too large for the stack of every caller
  GenerateSuccessors(p, moves);
  for (const TPosition& successor : moves) out << MoveText(p, successor) << '\t' << RankPosition(successor) << '\n';
  return ExitOk;
}

constexpr Command Commands[] = {
    {"index", "index POSITION", "print the index of a placement", RunIndex},
    {"squares", "squares POSITION", "print the ten squares in scan order (c3 first, h8 last)", RunSquares},
    {"moves", "moves POSITION", "print every move in generation order: notation, a tab, the index it leads to",
     RunMoves},
};

void PrintHelp(std::ostream& out) {
  out << "Usage: zorventala-cli COMMAND [ARGUMENTS]\n\n"
         "Commands:\n";
  for (const Command& c : Commands) {
    std::string synopsis(c.synopsis);
    synopsis.resize(std::max<std::size_t>(synopsis.size() + 2, 22), ' ');
    out << "  " << synopsis << c.summary << '\n';
  }
  out << "\nA POSITION is ten square names c3..h8 (any order, any case, separated by\n"
         "spaces or commas, as separate arguments or as one) or one index 0.."
      << PositionCount - 1 << ".\n";
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    PrintHelp(err);
    return ExitBadUsage;
  }
  const std::string& name = args[0];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintHelp(out);
    return ExitOk;
  }
  for (const Command& c : Commands)
    if (name == c.name) return c.run(Arguments(args).subspan(1), out, err);
  err << "zorventala-cli: unknown command '" << name << "' (see zorventala-cli --help)\n";
  return ExitBadUsage;
}

}  // namespace zv
