#include "app/cli_progress.h"

#include <cstdint>
#include <cstdio>

#include "database/worker_threads.h"

namespace zv::cli {

std::string DurationText(double seconds) {
  const auto whole = static_cast<int64_t>(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
  return text;
}

void ReportFewerThreads(Context& context, std::string_view command, int threads) {
  const int wanted = WorkerCount(0);
  if (threads < 0 || threads >= wanted) return;
  Complain(context, command) << "the system refused threads: the work ran on "
                             << (threads == 0 ? std::string("the main thread") : std::to_string(threads) + " thread(s)")
                             << " instead of " << wanted << '\n';
}

}  // namespace zv::cli
