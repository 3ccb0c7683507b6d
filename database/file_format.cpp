// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/file_format.h"

#include <string>
#include <vector>

namespace zv {

// Builds the path of the database file and turns what loading recorded in a LoadResult into
// messages. FileProblems keeps each problem as a translatable Message, and DescribeLoadProblems
// joins their English forms into lines. Neither reads the file: they report what the loader has
// already noted.
std::filesystem::path DatabasePath(const std::filesystem::path& baseDir) {
  // The char8_t string makes the path take these bytes as UTF-8; plain char would be read in the
  // platform's native encoding.
  return baseDir / std::filesystem::path(
                       std::u8string(reinterpret_cast<const char8_t*>(DataFileName.data()), DataFileName.size()));
}

std::vector<Message> FileProblems(const LoadResult& r) {
  std::vector<Message> problems;
  const std::string size = std::to_string(r.fileSize);
  const std::string expected = std::to_string(PositionCount);
  // The tests are independent, so a short file with a byte of 40 yields two messages; a missing
  // file fails both size tests.
  if (r.Incomplete())
    problems.emplace_back(
        QT_TRANSLATE_NOOP("Engine", "the database is incomplete: %1 bytes instead of %2; the missing distances read 0"),
        std::vector<std::string>{size, expected});
  if (r.TooLong())
    problems.emplace_back(QT_TRANSLATE_NOOP("Engine",
                                            "the database file is too long: %1 bytes instead of %2; the bytes past the "
                                            "last placement are ignored"),
                          std::vector<std::string>{size, expected});
  if (r.Damaged())
    problems.emplace_back(
        QT_TRANSLATE_NOOP("Engine",
                          "the database is damaged: %1 byte(s) above %2, the first at offset %3 "
                          "(value %4); those distances read 0"),
        std::vector<std::string>{std::to_string(r.damagedCount), std::to_string(MaxPackedDistance),
                                 std::to_string(r.firstDamagedIndex), std::to_string(r.firstDamagedValue)});
  // The spot check notes one placement at most: at the goal the wrong value is nonzero and shown,
  // elsewhere it is 0, so the index is shown.
  if (r.SpotCheckFailed() && r.spotCheckIndex == GoalIndex)
    problems.emplace_back(
        QT_TRANSLATE_NOOP("Engine", "the database is damaged: the goal reads distance %1 instead of 0"),
        std::vector<std::string>{std::to_string(r.spotCheckValue)});
  else if (r.SpotCheckFailed())
    problems.emplace_back(QT_TRANSLATE_NOOP("Engine",
                                            "the database is damaged: placement %1 reads distance 0, which only the "
                                            "goal has (the file looks zeroed, in whole or in part)"),
                          std::vector<std::string>{std::to_string(r.spotCheckIndex)});
  return problems;
}

std::string DescribeLoadProblems(const LoadResult& r) {
  std::string text;
  // FileProblems leaves the read error out, so it is added here.
  if (!r.readError.empty()) text += r.readError + '\n';
  for (const Message& problem : FileProblems(r)) text += problem.English() + '\n';
  return text;
}

}  // namespace zv
