// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli_help.h"

#include <ostream>

#include "app/cli_commands.h"
#include "board/position_index.h"
#include "database/difficulty.h"
#include "database/file_format.h"

namespace zv::cli {

// Prints the whole help text to the stream it is given: usage, commands, options, the forms of a
// position and of moves, the terms of the difficulty command, and the exit statuses. The command
// list comes from the Commands table and the limits from the constants of the board and database
// headers, so those parts follow the code, while the rest is fixed text to be edited by hand.
// RunCli sends it to out when help is asked for, and to err with ExitBadUsage when there are no
// arguments. Nothing is flushed here; for out, RunCli does that and checks the result.
void PrintHelp(std::ostream& out) {
  out << "Usage: zorventala-cli COMMAND [ARGUMENTS]\n\n"
         "Commands:\n";
  // Synopsis and summary are printed as they stand, without wrapping, so a long summary makes a
  // long line and a line break inside one would lose the indent.
  for (const Command& c : Commands) out << "  " << c.synopsis << "\n      " << c.summary << '\n';
  // One chain of output, broken only where a constant is put in. The difficulty terms can be
  // checked on a small case: a placement at distance 1 with 8 legal moves has one optimal move,
  // the one to the goal. Its lines is 1, its onlyMoves is 1 + 0 = 1, and P is 1 / 8, so bits is 3.
  // The text on the options, the record's default place and the exit statuses repeats what the
  // commands do, and has to change along with them.
  out << "\nOptions:\n"
         "  --dir DIR     the directory that holds "
      << DataFileName
      << "; without it the file is looked\n"
         "                for in the current directory, then in $XDG_DATA_HOME/zorventala\n"
         "                (by default ~/.local/share/zorventala); build writes it to the\n"
         "                current directory\n"
         "  --user-data   build: write to $XDG_DATA_HOME/zorventala, where the menu entry's\n"
         "                window keeps it\n"
         "  --force       build: replace an existing database\n"
         "  --distance K  random: the distance wanted, 0.."
      << MaxPackedDistance
      << "\n"
         "  --seed S      random: the same seed gives the same placement (default: a fresh one)\n"
         "  --band B      random: easy, medium or hard, the third of the placements at the\n"
         "                distance that the placement's bits fall in (distances 1.."
      << MaxBandDistance
      << ")\n"
         "  --json        analyze, solve, difficulty, stats, verify: the answer as one JSON document;\n"
         "                history: one JSON object a line (JSON Lines)\n"
         "  --batch       analyze: positions from standard input, one a line; one JSON object\n"
         "                a line for each (exit status 2 when any line is not a position)\n"
         "  --csv         history: comma-separated values with a header row\n"
         "  --file PATH   history: the record to read (default: record.sqlite in\n"
         "                $XDG_DATA_HOME/zorventala, by default ~/.local/share/zorventala);\n"
         "                opened read-only, it never blocks a window\n"
         "\nA POSITION is ten square names c3..h8 (any order, any case, separated by\n"
         "spaces or commas, as separate arguments or as one) or one index 0.."
      << PositionCount - 1
      << ".\n"
         "analyze and difficulty also take any other number of distinct squares, as the\n"
         "board does, and print its message.\n"
         "MOVES are moves in the table's notation (d5e5: from d5 to e5, however the\n"
         "piece gets there), separated by spaces or commas, as one argument or several.\n"
         "\ndifficulty, for a placement p at distance d > 0 (the goal: lines 1, the rest 0):\n"
         "  moves      the distinct placements p leads to (chains of hops ending on the same\n"
         "             square are one move); legal(p) is their number, and the optimal ones\n"
         "             lead to distance d-1\n"
         "  lines      the distinct optimal lines to the goal: the sum of lines(s) over the\n"
         "             optimal moves s; exact\n"
         "  onlyMoves  the expected number of positions with a single optimal move on an\n"
         "             optimal line drawn with each optimal move equally likely:\n"
         "             [one optimal move] + the mean of onlyMoves(s) over the optimal moves\n"
         "  bits       -log2 P(p), P(p) being the chance that uniform picks among all legal\n"
         "             moves follow an optimal line to the end: the sum of P(s) over the\n"
         "             optimal moves, over legal(p); the rating\n"
         "  band       easy, medium or hard: the third of the placements at distance d\n"
         "             that bits(p) falls in, cut at boundaries drawn from a sample of "
      << BandSampleSize
      << "\n"
         "             placements per distance (every placement up to distance "
      << BandWholeDistance
      << ")\n"
         "  then one line per move of solve's line: the move, a tab, the optimal moves,\n"
         "  a tab, the legal moves, and a tab and 'only' where there was one optimal move.\n"
         "\nzorventala-cli --help prints this text, zorventala-cli --version the version.\n"
         "\nExit status: 0 done, 1 a missing or damaged database or record or a failed check,\n"
         "2 bad arguments, 130 interrupted by Ctrl+C (129 by SIGHUP, 143 by SIGTERM).\n";
}

}  // namespace zv::cli
