/*
 * Runs a database build on a worker thread, one at a time, and reports its end through a callback.
 * Exceptions derived from std::exception become an error text in the result.
 */
#include "window/database_builder.h"

#include <exception>
#include <new>
#include <utility>

namespace zv {

TDatabaseBuilder::TDatabaseBuilder(BuildFunction build) : build_(std::move(build)) {}

TDatabaseBuilder::~TDatabaseBuilder() {
  Cancel();
  Join();
}

void TDatabaseBuilder::Start(const std::filesystem::path& baseDir, std::function<void(const BuildProgress&)> onProgress,
                             std::function<void(const BuildResult&)> onFinished) {
  // Blocks until an earlier build has ended. Only then may the flag be reset, as that build reads
  // it too.
  Join();
  cancel_.store(false);
  worker_ = std::thread([this, baseDir, onProgress = std::move(onProgress), onFinished = std::move(onFinished)] {
    BuildOptions options;
    options.onProgress = onProgress;
    options.cancel = &cancel_;
    BuildResult result;
    try {
      result = build_(baseDir, options);
    } catch (const std::bad_alloc&) {
      result = {};
      result.error = "недостаточно памяти";
    } catch (const std::exception& e) {
      result = {};
      result.error = e.what();
    }
    // Runs on the worker thread, so the callback must not call Start or destroy the builder:
    // either would make the thread join itself.
    onFinished(result);
  });
}

void TDatabaseBuilder::Join() {
  if (worker_.joinable()) worker_.join();
}

}  // namespace zv
