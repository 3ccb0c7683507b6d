// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli_batch.h"

#include <bit>
#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli_json.h"
#include "app/cli_store.h"
#include "board/placement_set.h"
#include "database/analysis.h"
#include "database/mapped_store.h"

namespace zv::cli {

namespace {

// Placements of a batch whose bytes have been asked for and whose answers
// are not written yet, oldest first. Each analysis reads some forty bytes far
// apart in the file; while the oldest is finished, the bytes of the next ones
// are already on their way.
class PendingAnalyses {
 public:
  explicit PendingAnalyses(std::size_t depth) : slots_(depth) {
    for (auto& slot : slots_) slot = std::make_unique<PlacementAnalysis>();
  }

  bool Full() const { return count_ == slots_.size(); }
  bool Empty() const { return count_ == 0; }

  void Add(PlacementSet placement, const MappedStore& store) {
    PlacementAnalysis& analysis = *slots_[(first_ + count_) % slots_.size()];
    analysis.Start(placement);
    store.Prefetch(analysis.Index());
    for (int k = 0; k < analysis.MoveCount(); ++k) store.Prefetch(analysis.SuccessorIndices()[k]);
    ++count_;
  }

  // The oldest, finished and taken off; valid until the next Add.
  const PlacementAnalysis& FinishOldest(const MappedStore& store) {
    PlacementAnalysis& analysis = *slots_[first_];
    analysis.Finish(store);
    first_ = (first_ + 1) % slots_.size();
    --count_;
    return analysis;
  }

 private:
  std::vector<std::unique_ptr<PlacementAnalysis>> slots_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace

int RunAnalyzeBatch(std::string_view name, const Invocation& invocation, Context& context) {
  MappedStore store;
  // A batch reads bytes all over the file: every page the system has cached
  // is mapped at once rather than one fault at a time.
  if (!OpenMappedStore(name, invocation.dir, store, context, MappedFile::Access::Everything)) return ExitFailure;

  constexpr std::size_t FlushAt = std::size_t{1} << 16;
  std::string text;
  text.reserve(FlushAt + 4096);
  const auto flush = [&] {
    context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  };
  const auto endAnswer = [&] {
    text += '\n';
    if (text.size() >= FlushAt || context.terminal.outIsTerminal) {
      flush();
      if (context.terminal.outIsTerminal) context.out.flush();
    }
  };
  PendingAnalyses pending(context.terminal.outIsTerminal ? 1 : 8);
  // Writes the oldest pending answer; false, writing nothing, when the
  // analysis read a damaged byte: that is reported below, after the answers
  // before it.
  const auto writeOldest = [&] {
    const PlacementAnalysis& analysis = pending.FinishOldest(store);
    if (store.Damaged()) return false;
    AppendAnalysisJson(text, analysis);
    endAnswer();
    return true;
  };
  const auto writeAll = [&] {
    while (!pending.Empty())
      if (!writeOldest()) return false;
    return true;
  };

  bool anyBad = false;
  std::size_t lineNumber = 0;
  // A reader that has gone away stops the batch, even with SIGPIPE ignored.
  for (std::string line; context.out;) {
    // When the next line is not there yet, the answers so far go out rather
    // than wait for it: a program that writes a line and waits for its
    // answer gets it, and so do the lines before a fault.
    if (context.in.rdbuf()->in_avail() <= 0) {
      if (!writeAll()) break;
      flush();
      context.out.flush();
    }
    if (!std::getline(context.in, line)) break;
    ++lineNumber;
    // A line of separators alone is no position, though "analyze ," shows the board's message.
    const ParsedPosition parsed = line.find_first_not_of(" ,\t\r") == std::string::npos
                                      ? ParsedPosition{.error = "missing POSITION (ten squares or an index)"}
                                      : ParsePosition(line, PieceCountRule::Any);
    const PlacementSet placement = ToPlacementSet(parsed.position);
    if (parsed.ok && std::popcount(placement) == PiecesInPlacement) {
      pending.Add(placement, store);
      if (pending.Full() && !writeOldest()) break;
      continue;
    }
    if (!writeAll()) break;
    if (!parsed.ok) {
      AppendBatchErrorJson(text, lineNumber, line, parsed.error);
      anyBad = true;
    } else {
      AppendWrongPieceCountJson(text, parsed.position);
    }
    endAnswer();
  }
  if (!store.Damaged()) writeAll();
  flush();
  context.out.flush();
  if (ReportDamageRead(name, store, invocation.dir, context)) return ExitFailure;
  if (context.in.bad()) {
    Complain(context, name) << "cannot read standard input after line " << lineNumber << '\n';
    return ExitFailure;
  }
  if (!context.out) {
    Complain(context, name) << "cannot write the answers\n";
    return ExitFailure;
  }
  return anyBad ? ExitBadUsage : ExitOk;
}

}  // namespace zv::cli
