// SPDX-License-Identifier: GPL-3.0-or-later
// The commands over the whole database: build, verify and stats.

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <system_error>
#include <vector>

#include "app/cli_commands.h"
#include "app/cli_json.h"
#include "app/cli_options.h"
#include "app/cli_progress.h"
#include "app/cli_signals.h"
#include "app/cli_store.h"
#include "board/position_index.h"
#include "database/analysis.h"
#include "database/atomic_save.h"
#include "database/build.h"
#include "database/duration_text.h"
#include "database/mapped_store.h"
#include "database/temporary_files.h"
#include "database/verify.h"

namespace zv::cli {

// Builds the database, checks it, or counts its placements by distance, each command going from
// parsed options to a directory and then to the file in it. The two long commands hand the flag of
// an InterruptScope to the work as its cancel flag and ask the scope afterwards which signal came.
// Progress and complaints go to err and answers to out, so the output can be piped. Each bar is
// finished before the result is reported.
int RunBuild(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption | UserDataOption | ForceOption, context, invocation)) return ExitBadUsage;
  if (!ExpectNoWords(name, invocation, context)) return ExitBadUsage;
  // The directory has to be settled here, before the file's path is derived from it below.
  if (invocation.userData && !UseUserDataDir(name, invocation, context)) return ExitFailure;
  const fs::path& dir = invocation.dir;
  const fs::path file = DatabasePath(dir);

  std::error_code error;
  // The error_code overload returns false instead of throwing when the path is missing or cannot
  // be examined, so those cases get this message too.
  if (!fs::is_directory(dir, error)) {
    Complain(context, name) << "cannot build into " << dir.string() << ": not a directory\n";
    return ExitFailure;
  }
  if (const std::vector<fs::path> removed = RemoveStaleTemporaryFiles(file); !removed.empty()) {
    Complain(context, name) << "removed " << removed.size() << " temporary file(s) left by an interrupted build:";
    for (const fs::path& path : removed) context.err << ' ' << path.filename().string();
    context.err << '\n';
  }
  // Found out now rather than after the whole computation.
  struct stat existing {};
  // lstat looks at the name itself and does not follow a symbolic link, so even a link that points
  // nowhere counts as an existing file. The directory test comes before the --force test because
  // --force could not help there.
  if (::lstat(file.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      Complain(context, name) << file.string() << " is not a regular file but a directory; it cannot be replaced\n";
      return ExitFailure;
    }
    if (!invocation.force) {
      Complain(context, name) << file.string() << " already exists; use --force to compute it again\n";
      return ExitFailure;
    }
  }
  if (const std::string problem = DirectoryWriteProblem(dir); !problem.empty()) {
    Complain(context, name) << problem << '\n';
    return ExitFailure;
  }

  InterruptScope interrupt;
  ProgressBar bar(context.err);
  int lastLevel = 0;
  BuildOptions options;
  options.cancel = interrupt.Flag();
  // The check above can be outdated by the end of a long build, so the build is told as well
  // whether it may replace a file; targetExists below is its answer when one has appeared.
  options.replace = invocation.force;
  // A terminal gets the bar redrawn at each call. Elsewhere a caption is written only when the
  // level differs from that of the previous call, so a log gets one line per change of level; as
  // lastLevel starts at 0, calls at level 0 write nothing before the first change.
  options.onProgress = [&](const BuildProgress& progress) {
    if (context.terminal.errIsTerminal) {
      bar.Show(static_cast<double>(progress.settled) / PositionCount, progress.caption);
    } else if (progress.level != lastLevel) {
      context.err << progress.caption << '\n' << std::flush;
    }
    lastLevel = progress.level;
  };
  const BuildResult result = BuildDatabase(dir, options);
  bar.Finish();

  // A signal that arrives after the database is complete does not turn the result into a failure:
  // without cancelled set, it counts only when the build did not complete.
  if (result.cancelled || (!result.completed && interrupt.Requested())) {
    Complain(context, name) << "interrupted by " << interrupt.SignalName() << "; no file written\n";
    return interrupt.ExitStatus();
  }
  if (result.targetExists) {
    Complain(context, name) << file.string()
                            << " appeared while the build ran and is left as it is; use --force to replace it\n";
    return ExitFailure;
  }
  if (!result.completed) {
    Complain(context, name) << "failed: " << result.error << '\n';
    return ExitFailure;
  }
  ReportFewerThreads(context, name, result.threads);
  std::ostream& out = context.out;
  out << "wrote " << file.string() << " in " << DurationText(result.seconds) << '\n';
  for (std::size_t d = 0; d < result.countPerDistance.size(); ++d)
    out << d << '\t' << result.countPerDistance[d] << '\n';
  // The index is the distance and starts at 0, so the largest distance is one less than the size:
  // three counts cover distances 0, 1 and 2.
  out << "max distance " << static_cast<int>(result.countPerDistance.size()) - 1 << ", for example "
      << SquaresText(result.lastPosition) << '\n';
  return ExitOk;
}

int RunStats(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption | JsonOption, context, invocation)) return ExitBadUsage;
  if (!ExpectNoWords(name, invocation, context)) return ExitBadUsage;
  const std::unique_ptr<THuf> store = LoadStore(name, invocation.dir, context);
  if (!store) return ExitFailure;

  const std::vector<int64_t> counts = CountPerDistance(*store);
  if (invocation.json) {
    Json document;
    document["counts"] = counts;
    document["maxDistance"] = counts.size() - 1;
    document["placements"] = PositionCount;
    context.out << JsonText(document) << '\n';
    return ExitOk;
  }
  // Dereferencing the result needs at least one count. The division below happens only for a count
  // above zero, and then largest is above zero too.
  const int64_t largest = *std::max_element(counts.begin(), counts.end());
  // Bars are scaled to the largest count, which gets all 50 marks. With a largest count of 1000, a
  // count of 250 gives 250 * 50 / 1000 = 12 marks, and a count of 3 gives 0, which is raised to 1.
  constexpr int64_t BarWidth = 50;
  for (std::size_t d = 0; d < counts.size(); ++d) {
    // Every distance that occurs gets at least one mark.
    const int64_t marks = counts[d] == 0 ? 0 : std::max<int64_t>(1, counts[d] * BarWidth / largest);
    char label[40];
    std::snprintf(label, sizeof label, "%2zu %11lld |", d, static_cast<long long>(counts[d]));
    context.out << label << std::string(static_cast<std::size_t>(marks), '#') << '\n';
  }
  context.out << "max distance " << counts.size() - 1 << '\n';
  return ExitOk;
}

int RunVerify(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption | JsonOption, context, invocation)) return ExitBadUsage;
  if (!ExpectNoWords(name, invocation, context)) return ExitBadUsage;
  const fs::path file = DatabasePath(invocation.dir);
  InterruptScope interrupt;
  MappedFile bytes;
  // Open returns an empty string on success. Missing() then separates an absent file, which gets
  // the text on where a database is looked for, from one that could not be opened.
  if (const std::string error = bytes.Open(file, MappedFile::Access::Sequential); !error.empty()) {
    if (bytes.Missing())
      Complain(context, name) << MissingDatabaseText(invocation.dir, context) << '\n';
    else
      Complain(context, name) << error << '\n';
    return ExitFailure;
  }
  NoteDatabaseUsed(name, invocation.dir, context);

  ProgressBar bar(context.err);
  VerifyOptions options;
  options.cancel = interrupt.Flag();
  // Off a terminal no callback is set, so this command writes no progress there.
  if (context.terminal.errIsTerminal)
    options.onProgress = [&](double fraction) {
      char percent[16];
      // Rounded to a whole percent: a fraction of 0.256 shows as 26%.
      std::snprintf(percent, sizeof percent, "%.0f%%", fraction * 100);
      bar.Show(fraction, std::string("verifying ") + percent);
    };
  const VerifyReport report = VerifyDistances(bytes.Data(), bytes.Size(), options);
  bar.Finish();

  // Tested before the report is looked at, since a check that was cut short says nothing about the
  // rest of the file. Unlike in RunBuild, a signal counts here even if it came just as the work
  // ended.
  if (interrupt.Requested()) {
    Complain(context, name) << "interrupted by " << interrupt.SignalName() << "; the check did not finish\n";
    return interrupt.ExitStatus();
  }
  // What was checked after that was zeros, not the file.
  if (bytes.Changed()) {
    Complain(context, name) << bytes.DescribeChange() << "; the check is void\n";
    return ExitFailure;
  }
  ReportFewerThreads(context, name, report.threads);
  // Written before the verdict is acted on, so an unsound database still yields its JSON document
  // on out, with the faults also listed on err and ExitFailure returned.
  if (invocation.json) {
    Json document;
    document["file"] = file.string();
    document["sound"] = report.ok;
    document["placements"] = report.checked;
    document["maxDistance"] = report.maxDistance;
    document["seconds"] = report.seconds;
    document["counts"] = report.countPerDistance;
    document["faultCount"] = report.faultCount;
    document["faults"] = report.faults;
    context.out << JsonText(document) << '\n';
  }
  if (!report.ok) {
    Complain(context, name) << file.string() << " is not a sound database: " << report.faultCount << " fault(s)";
    // The report may hold fewer fault texts than it counted; the message then says how many are
    // listed.
    if (report.faults.size() < report.faultCount) context.err << ", the first " << report.faults.size();
    context.err << '\n';
    for (const std::string& fault : report.faults) context.err << "  " << fault << '\n';
    return ExitFailure;
  }
  if (invocation.json) return ExitOk;
  std::ostream& out = context.out;
  out << file.string() << " is sound: " << report.checked << " placements checked in " << DurationText(report.seconds)
      << ", max distance " << report.maxDistance << '\n';
  for (std::size_t d = 0; d < report.countPerDistance.size(); ++d)
    out << d << '\t' << report.countPerDistance[d] << '\n';
  return ExitOk;
}

}  // namespace zv::cli
