// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli_progress.h"

#include <string>

#include "database/worker_threads.h"

namespace zv::cli {

// Compares the threads a command ran on with the count WorkerCount(0) gives and prints a note only
// if there were fewer; a negative count prints nothing, and zero means the main thread.
void ReportFewerThreads(Context& context, std::string_view command, int threads) {
  const int wanted = WorkerCount(0);
  if (threads < 0 || threads >= wanted) return;
  Complain(context, command) << "the system refused threads: the work ran on "
                             << (threads == 0 ? std::string("the main thread") : std::to_string(threads) + " thread(s)")
                             << " instead of " << wanted << '\n';
}

}  // namespace zv::cli
