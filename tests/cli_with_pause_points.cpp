// SPDX-License-Identifier: GPL-3.0-or-later
// zorventala-cli as the fault tests run it when they need to act at a given
// moment: the same program, held up at the pause points of reading and
// writing the database file where the environment says:
//   ZV_PAUSE_AFTER_WRITE_MS=N  N milliseconds after each part of a new file
//                              written, so that the write can be interrupted
//   ZV_STOP_AT=mapped|read     stops itself (SIGSTOP) the first time a file is
//                              mapped or a part of one read, so that the test
//                              can change the file before it goes on (SIGCONT)

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "app/cli.h"
#include "database/pause_points.h"

namespace {

int writePauseMs = 0;
bool stopWanted = false;
zv::PausePoint stopAt = zv::PausePoint::FileMapped;
bool stopped = false;

void HoldUp(zv::PausePoint point) {
  if (point == zv::PausePoint::PartWritten && writePauseMs > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(writePauseMs));
  // The points a stop is asked for are reached on one thread at a time.
  if (stopWanted && point == stopAt && !stopped) {
    stopped = true;
    std::raise(SIGSTOP);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* text = std::getenv("ZV_PAUSE_AFTER_WRITE_MS")) {
    const std::string_view pause(text);
    std::from_chars(pause.data(), pause.data() + pause.size(), writePauseMs);
  }
  if (const char* text = std::getenv("ZV_STOP_AT")) {
    const std::string_view at(text);
    stopWanted = at == "mapped" || at == "read";
    stopAt = at == "read" ? zv::PausePoint::PartRead : zv::PausePoint::FileMapped;
  }
  zv::SetPausePointHook(HoldUp);
  return zv::RunCliProgram(argc, argv);
}
