// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The commands, each a function of its arguments, and the table that names them.

#include <string_view>

#include "app/cli_context.h"

namespace zv::cli {

// Without the database.
int RunIndex(std::string_view name, Arguments args, Context& context);
// The arguments that come here begin after the command's own name, since RunCli cuts off the first
// word. The returned int becomes the exit status, and an exception that escapes is reported by
// RunCli as ExitFailure.
int RunSquares(std::string_view name, Arguments args, Context& context);
int RunMoves(std::string_view name, Arguments args, Context& context);
// Over the whole database.
int RunBuild(std::string_view name, Arguments args, Context& context);
// ExitOk means that the check ran to its end and found no fault. A missing, changed or faulty file
// gives ExitFailure, and an interrupt returns the status that belongs to its signal.
int RunVerify(std::string_view name, Arguments args, Context& context);
int RunStats(std::string_view name, Arguments args, Context& context);
// Queries of a few placements.
int RunAnalyze(std::string_view name, Arguments args, Context& context);
int RunSolve(std::string_view name, Arguments args, Context& context);
int RunReview(std::string_view name, Arguments args, Context& context);
int RunDifficulty(std::string_view name, Arguments args, Context& context);
int RunRandom(std::string_view name, Arguments args, Context& context);
// The player's record.
int RunHistory(std::string_view name, Arguments args, Context& context);

// RunCli walks this table from the top and runs the first entry whose name equals the first
// argument, so a second entry of the same name would never be reached. It tests --help, -h, help
// and --version before the table, so those names cannot be used here. PrintHelp prints the entries
// in this same order, the summary on an indented line below the synopsis. A new command needs its
// function declared above, because the entry holds its address, and its new options described in
// PrintHelp.
inline constexpr Command Commands[] = {
    {"index", "index POSITION", "print the index of a placement", RunIndex},
    {"squares", "squares POSITION", "print the ten squares in scan order (c3 first, h8 last)", RunSquares},
    {"moves", "moves POSITION", "print every move in generation order: notation, a tab, the index it leads to",
     RunMoves},
    {"build", "build [--dir DIR | --user-data] [--force]",
     "compute the distance of every placement and write the database (refuses to replace one without --force)",
     RunBuild},
    {"analyze", "analyze [--dir DIR] [--json] POSITION | analyze [--dir DIR] --batch",
     "the distance, every move with its total (best first), the best total of each piece; with --batch, "
     "for each line of standard input, as JSON Lines",
     RunAnalyze},
    {"solve", "solve [--dir DIR] [--json] POSITION", "an optimal line to the goal: each move, a tab, the distance left",
     RunSolve},
    {"review", "review [--dir DIR] POSITION MOVES",
     "score the moves played from a position: each move, its distance after, the moves it lost; then the result",
     RunReview},
    {"random", "random --distance K [--seed S] [--dir DIR] [--band easy|medium|hard]",
     "a random placement at exactly distance K; with --band, one of that third of them by difficulty", RunRandom},
    {"difficulty", "difficulty [--dir DIR] [--json] POSITION",
     "how hard a placement is beyond its distance: lines with distance, lines, onlyMoves, bits and band, "
     "then the choice at each move of solve's line (below)",
     RunDifficulty},
    {"verify", "verify [--dir DIR] [--json]", "check the database against the rules of breadth-first search",
     RunVerify},
    {"stats", "stats [--dir DIR] [--json]", "the number of placements at each distance, as a bar chart", RunStats},
    {"history", "history [--json | --csv] [--file PATH]",
     "every puzzle the window recorded, oldest first: one line each, with a header (tabs), JSON Lines or CSV",
     RunHistory},
};

}  // namespace zv::cli
