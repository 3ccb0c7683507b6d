// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the suite's shared small database into the directory given: the
// setup step of CTest's fixture NearGoalDatabase.

#include <cstdio>
#include <filesystem>

#include "distance_fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_near_goal_database DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const zv::NearGoalDistances distances = zv::MakeNearGoalDistances(zv::NearGoalDepth, zv::NearGoalBackground);
  const std::filesystem::path file = zv::DatabasePath(dir);
  const std::filesystem::path part = file.string() + ".part";
  zv::WriteDatabaseFile(part, distances.bytes);
  if (std::filesystem::file_size(part) != distances.bytes.size()) return 1;
  std::filesystem::rename(part, file);
  return 0;
}
