#include "app/cli.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zv {
namespace {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun Cli(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunCli(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(Cli, IndexAndSquares) {
  EXPECT_EQ(Cli({"index", "h5", "g6", "h6", "f7", "g7", "h7", "e8", "f8", "g8", "h8"}).out, "44989\n");
  EXPECT_EQ(Cli({"index", "H8,G8,F8,E8,H7,G7,F7,H6,G6,H5"}).out, "44989\n");
  EXPECT_EQ(Cli({"squares", "0"}).out, "e7 f7 g7 h7 c8 d8 e8 f8 g8 h8\n");
  EXPECT_EQ(Cli({"squares", "254186855"}).out, "c3 d3 e3 f3 g3 h3 c4 d4 e4 h8\n");
}

TEST(Cli, MovesOfTheGoalInGenerationOrder) {
  const CliRun run = Cli({"moves", "44989"});
  EXPECT_EQ(run.status, ExitOk);
  std::istringstream lines(run.out);
  std::vector<std::string> notations;
  for (std::string line; std::getline(lines, line);) {
    const auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    notations.push_back(line.substr(0, tab));
  }
  EXPECT_EQ(notations, (std::vector<std::string>{"h5g5", "h5h4", "g6f6", "g6g5", "f7e7", "f7f6", "e8d8", "e8e7", "h6f6",
                                                 "h6h4", "g7e7", "g7g5", "f8d8", "f8f6"}));
  EXPECT_EQ(run.out.substr(0, 5), "h5g5\t");
  EXPECT_EQ(Cli({"index", "g5", "g6", "h6", "f7", "g7", "h7", "e8", "f8", "g8", "h8"}).out,
            run.out.substr(5, run.out.find('\n') - 5) + "\n");
}

TEST(Cli, BadInputIsReportedWithStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"index"},
      {"index", "c3", "d3", "e3", "f3", "g3", "h3", "c4", "d4", "e4", "z9"},
      {"index", "c3", "c3", "e3", "f3", "g3", "h3", "c4", "d4", "e4", "f4"},
      {"squares", "c3", "d3"},
      {"moves", "254186856"},
  };
  for (const auto& args : cases) {
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, ExitBadUsage) << (args.empty() ? "" : args[0]);
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(run.err.empty());
  }
}

TEST(Cli, HelpListsTheCommands) {
  const CliRun run = Cli({"--help"});
  EXPECT_EQ(run.status, ExitOk);
  for (const char* command : {"index", "squares", "moves", "POSITION"})
    EXPECT_NE(run.out.find(command), std::string::npos);
}

}  // namespace
}  // namespace zv
