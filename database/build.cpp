#include "database/build.h"

#include <cstdio>
#include <memory>

namespace zv {

std::string FormatBuildProgress(int level, int64_t settled, double elapsedSeconds) {
  const double percent = static_cast<double>(settled) / PositionCount * 100.0;
  const auto seconds = static_cast<int64_t>(elapsedSeconds);
  char text[96];
  std::snprintf(text, sizeof text, "Создание базы (%d): %.2f%%   %lld:%02lld:%02lld", level, percent,
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return text;
}

BuildResult ComputeDistances(TBuf&, const BuildOptions&) {
  BuildResult result;
  result.error = "the build is not written yet";
  return result;
}

BuildResult BuildDatabase(const std::filesystem::path& baseDir, const BuildOptions& options) {
  auto buf = std::make_unique<TBuf>();
  BuildResult result = ComputeDistances(*buf, options);
  if (!result.completed) return result;
  const SaveResult saved = buf->SaveToFile(DatabasePath(baseDir));
  if (!saved.ok) {
    result.completed = false;
    result.error = saved.error;
  }
  return result;
}

}  // namespace zv
