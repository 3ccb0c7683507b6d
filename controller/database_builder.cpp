// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/database_builder.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "board/position_index.h"
#include "controller/translate.h"

namespace zv {

// Words the progress of a database build and runs that build on a worker thread. Start launches a
// lambda that calls the build function and passes its result to onFinished; exceptions become an
// error text in that result. The atomic cancel_ links the threads: Cancel sets it, and the build
// gets its address in the options. The destructor cancels and then joins, because the lambda uses
// this object's members.
std::string BuildProgressStatus(const BuildProgress& progress) {
  // As the caption writes it: two decimals, a point whatever the locale.
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.2f",
                static_cast<double>(progress.settled) / static_cast<double>(PositionCount) * 100.0);
  return FillIn(
      Translate("Messages", QT_TRANSLATE_NOOP("Messages", "Рассчитывается расстояние %1 от цели, готово %2%")),
      {std::to_string(progress.level), percent});
}

TDatabaseBuilder::TDatabaseBuilder(BuildFunction build) : build_(std::move(build)) {}

TDatabaseBuilder::~TDatabaseBuilder() {
  Cancel();
  Join();
}

void TDatabaseBuilder::Start(const std::filesystem::path& baseDir, std::function<void(const BuildProgress&)> onProgress,
                             std::function<void(const BuildResult&)> onFinished) {
  // Assigning to a std::thread that is still joinable ends the program, so the earlier worker is
  // waited for first. The flag is cleared only after that: cleared sooner, it could take back a
  // cancel meant for the earlier build.
  Join();
  cancel_.store(false);
  try {
    worker_ = std::thread([this, baseDir, onProgress, onFinished] {
      BuildOptions options;
      options.onProgress = onProgress;
      options.cancel = &cancel_;
      BuildResult result;
      try {
        result = build_(baseDir, options);
      } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to come first to give the
        // translated text.
        result = {};
        result.error = Translate("Messages", QT_TRANSLATE_NOOP("Messages", "недостаточно памяти"));
      } catch (const std::exception& e) {
        result = {};
        result.error = e.what();
      }
      onFinished(result);
    });
  } catch (const std::system_error& e) {  // a process limit, no address space for a stack
    BuildResult result;
    result.error =
        FillIn(Translate("Messages", QT_TRANSLATE_NOOP("Messages", "не удалось запустить поток расчёта: %1")),
               {e.code().message()});
    onFinished(result);
  } catch (const std::bad_alloc&) {
    BuildResult result;
    result.error = Translate("Messages", QT_TRANSLATE_NOOP("Messages", "недостаточно памяти"));
    onFinished(result);
  }
}

void TDatabaseBuilder::Join() {
  // A callback must not call this, nor Start: the worker would be joining itself.
  if (worker_.joinable()) worker_.join();
}

}  // namespace zv
