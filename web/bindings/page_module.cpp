// SPDX-License-Identifier: GPL-3.0-or-later
// The page module: the controller behind the page, with the record and
// SQLite, reading the database's bytes where the page keeps them: a
// Uint8Array of its own (Module.database), which its Worker fills, outside
// this module's heap (no packed copy, no second copy). The view, the
// requests and the answers cross as JSON text, what the page hands in as
// JavaScript objects (web/src/engine/ has their types).

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/placement_set.h"
#include "board/position.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "controller/controller.h"
#include "controller/distances.h"
#include "controller/help_text.h"
#include "controller/record_texts.h"
#include "controller/window_language.h"
#include "database/posix_file.h"
#include "record/record.h"
#include "web/bindings/controller_json.h"
#include "web/bindings/web_translate.h"

namespace {

using emscripten::val;

// The settings as the page keeps them (localStorage): read from what the
// page gave at start, or from what was written since; written as JSON the
// page takes.
class WebSettingsStore : public zv::TSettingsStore {
 public:
  std::string Read(zv::TSettings& settings) override {
    if (written_) {
      const std::optional<zv::Language> language = settings.language;
      settings = *written_;
      // As the stored text reads back: no language written leaves the one given.
      if (!settings.language) settings.language = language;
    } else {
      zv::web::ReadSettings(given_, settings);
    }
    return {};
  }
  void Write(const zv::TSettings& settings) override {
    written_ = settings;
    changed_ = true;
  }
  void Give(const val& stored) { given_ = stored; }
  // The settings' JSON when they changed since the last call, else "".
  std::string Take() {
    if (!changed_) return {};
    changed_ = false;
    return zv::web::SettingsJson(*written_);
  }

 private:
  val given_ = val::null();
  std::optional<zv::TSettings> written_;
  bool changed_ = false;
};

struct Page {
  WebSettingsStore settings;
  std::optional<zv::Language> shownLanguage;
  std::unique_ptr<zv::TDistances> analysisDistances;  // for analyze(), beside the controller's

  // The controller reads the settings when it is made: so it is made at
  // start, once the page has given the stored ones (or by a call before it,
  // on the defaults).
  zv::TController& Controller() {
    if (!controller_) {
      controller_.emplace(&settings);
      if (shownLanguage) controller_->SetShownLanguage(*shownLanguage);
    }
    return *controller_;
  }
  bool HasController() const { return controller_.has_value(); }

 private:
  std::optional<zv::TController> controller_;
};

Page& ThePage() {
  static Page page;
  return page;
}

// --- The database's bytes, in the page's Module.database.

// clang-format off: JavaScript, as it is written
EM_JS(double, zv_database_size, (), { return Module.database ? Module.database.length : 0; });
EM_JS(int, zv_database_byte, (double index), { return Module.database[index]; });
// counts: 256 doubles, the number of bytes of each value.
EM_JS(void, zv_database_count_values, (double* counts), {
  const bytes = Module.database;
  const tally = new Float64Array(256);
  for (let i = 0; i < bytes.length; ++i) ++tally[bytes[i]];
  HEAPF64.set(tally, counts >> 3);
});
// The index of the nth byte of that value; -1 when fewer hold it. Each
// value's count per block is made when first asked for: a draw then reads
// one block, not the whole file.
EM_JS(double, zv_database_nth_index_of, (int value, double nth), {
  const bytes = Module.database;
  const Block = 65536;
  let blocks = Module.databaseBlocks.get(value);
  if (!blocks) {
    blocks = new Float64Array(Math.ceil(bytes.length / Block));
    for (let i = 0; i < bytes.length; ++i)
      if (bytes[i] == value) ++blocks[(i / Block) | 0];
    Module.databaseBlocks.set(value, blocks);
  }
  for (let b = 0; b < blocks.length; ++b) {
    if (nth >= blocks[b]) {
      nth -= blocks[b];
      continue;
    }
    const end = Math.min(bytes.length, (b + 1) * Block);
    for (let i = b * Block; i < end; ++i)
      if (bytes[i] == value && nth-- == 0) return i;
  }
  return -1;
});

// New bytes: the block tables of the old ones go.
EM_JS(void, zv_database_attached, (), { Module.databaseBlocks = new Map(); });

// clang-format on

class PageBytes final : public zv::OutsideBytes {
 public:
  std::size_t Size() const override { return static_cast<std::size_t>(zv_database_size()); }
  uint8_t At(std::size_t index) const override {
    return static_cast<uint8_t>(zv_database_byte(static_cast<double>(index)));
  }
  std::array<int64_t, 256> CountValues() const override {
    std::array<double, 256> tally{};
    zv_database_count_values(tally.data());
    std::array<int64_t, 256> counts{};
    for (std::size_t value = 0; value < counts.size(); ++value) counts[value] = static_cast<int64_t>(tally[value]);
    return counts;
  }
  int64_t NthIndexOf(uint8_t value, int64_t nth) const override {
    return static_cast<int64_t>(zv_database_nth_index_of(value, static_cast<double>(nth)));
  }
};

// The page has put the file's bytes in Module.database (fewer than the
// file's read as 0), or has none (then the controller's distances all read 0,
// as the window's empty store): the controller's LoadDatabase request is
// answered.
void AttachDatabase() {
  static const PageBytes bytes;
  zv_database_attached();
  Page& page = ThePage();
  zv::LoadResult loaded;
  loaded.fileSize = bytes.Size();
  loaded.found = loaded.fileSize > 0;
  page.analysisDistances = loaded.found ? zv::ByteDistances(bytes) : nullptr;
  // No file: the controller keeps its "no memory" message for a store it did not get.
  page.Controller().AttachDistances(
      loaded.found ? zv::ByteDistances(bytes) : zv::ByteDistances(std::span<const uint8_t>{}), loaded);
}

// --- Start-up and language.

// {recordFile: path or absent, databaseFound: bool, settings: {...} as
//  takeSettings() gave them, version: "1.0.0", active: bool}
void Start(const val& options) {
  Page& page = ThePage();
  zv::TStartup startup;
  startup.folder = "/database";
  startup.userFolder = true;
  if (zv::web::IsObject(options)) {
    page.settings.Give(options["settings"]);
    startup.databaseFound = zv::web::BooleanOf(options, "databaseFound", false);
    if (const val record = options["recordFile"]; record.isString()) startup.recordFile = record.as<std::string>();
    startup.windowActive = zv::web::BooleanOf(options, "active", true);
    if (const val version = options["version"]; version.isString()) startup.version = version.as<std::string>();
  }
  page.Controller().Start(startup);
}

// The window's texts in a language ("en", "ru"), for the controller and the
// page; false for another.
bool SetLanguage(const std::string& code) {
  const std::optional<zv::Language> language = zv::LanguageOfCode(code);
  if (!language) return false;
  zv::web::InstallTranslation(code);
  Page& page = ThePage();
  page.shownLanguage = language;
  if (page.HasController()) page.Controller().SetShownLanguage(*language);
  return true;
}

std::string TranslateText(const std::string& context, const std::string& source, int n) {
  return zv::web::TranslateText(context.c_str(), source.c_str(), n);
}

// --- Input and output.

void Press(int x, int y) { ThePage().Controller().Press(x, y); }
void Move(int x, int y) { ThePage().Controller().Move(x, y); }
void Release(int x, int y) { ThePage().Controller().Release(x, y); }
bool Key(const std::string& key) { return ThePage().Controller().Key(key); }
void Command(int id) {
  if (id >= 0 && id <= static_cast<int>(zv::CommandId::PutDown))
    ThePage().Controller().Command(static_cast<zv::CommandId>(id));
}
void SelectRow(int row) { ThePage().Controller().SelectRow(row); }
void DoubleClickRow(int row) { ThePage().Controller().DoubleClickRow(row); }
void Paste(const std::string& text) { ThePage().Controller().Paste(text); }
void Answer(int id, int button, int number) { ThePage().Controller().Answer(id, button, number); }
void PlayAgain(int index) { ThePage().Controller().PlayAgain(index); }
void SetZoom(int percent) { ThePage().Controller().SetZoom(percent); }
void SetActive(bool active) { ThePage().Controller().SetActive(active); }
void Close() { ThePage().Controller().Close(); }

// Copies the regular file from over to (made or emptied first); false when a
// read or a write fails, or when both name the same file. Plain reads and
// writes: std::filesystem::copy_file would bring libc++'s file streams, and
// with them its locales, into the module.
bool CopyFileOver(const std::string& from, const std::string& to) {
  const zv::FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat sourceStat {};
  if (source.fd < 0 || ::fstat(source.fd, &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode)) return false;
  struct stat targetStat {};
  if (::stat(to.c_str(), &targetStat) == 0 && targetStat.st_dev == sourceStat.st_dev &&
      targetStat.st_ino == sourceStat.st_ino)
    return false;
  const zv::FileDescriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (target.fd < 0) return false;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(source.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      const ssize_t wrote = ::write(target.fd, buffer + done, static_cast<std::size_t>(got - done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return false;
      done += wrote;
    }
  }
}

// The record as the page keeps it in the browser's storage: a copy of the
// controller's file (from) at to, in which the puzzle in play, the latest
// one marked so, is marked as left by a closed window. A tab may end at any
// moment with no time to save, so what is stored is always what the next
// start resumes. False when the copy cannot be made.
bool CopyRecordAsClosed(const std::string& from, const std::string& to) {
  if (!CopyFileOver(from, to)) return false;
  sqlite3* db = nullptr;
  bool marked = sqlite3_open_v2(to.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "UPDATE puzzle SET state = 1 WHERE id = (SELECT max(id) FROM puzzle WHERE state = 0)",
                             nullptr, nullptr, nullptr) == SQLITE_OK;
  marked = sqlite3_close(db) == SQLITE_OK && marked;
  return marked;
}

void BuildProgress(int level, double settled, double seconds) {
  ThePage().Controller().BuildProgress(level, static_cast<int64_t>(settled), seconds);
}
void BuildFinished(const val& result) { ThePage().Controller().BuildFinished(zv::web::BuildResultOf(result)); }

std::string View() { return zv::web::ViewJson(ThePage().Controller().View()); }
void ViewShown() { ThePage().Controller().ViewShown(); }
std::string TakeRequests() { return zv::web::RequestsJson(ThePage().Controller().TakeRequests()); }
std::string TakeSettings() { return ThePage().settings.Take(); }

std::string CommandTable() { return zv::web::CommandTableJson(); }
std::string HelpHtml() { return zv::HelpHtml(); }

// The record's figures, or null when the record cannot be read.
std::string Statistics() {
  zv::RecordStatistics statistics;
  if (!ThePage().Controller().ReadStatistics(statistics)) return "null";
  return zv::web::StatisticsJson(statistics);
}
std::string CountsPerDistance() {
  zv::web::JsonWriter json;
  json.BeginArray();
  for (const auto count : ThePage().Controller().CountsPerDistance()) json.Value(count);
  json.EndArray();
  return json.Take();
}

// --- Positions, without the controller.

// {"ok", "error", "index", "squares", "distance", "rows": [{"move", "total"}],
// "bests": [{"square", "best"}]} of a position as squares or an index.
std::string Analyze(const std::string& text) {
  const zv::ParsedPosition parsed = zv::ParsePosition(text);
  zv::web::JsonWriter answer;
  answer.BeginObject().Field("ok", parsed.ok);
  if (!parsed.ok) return answer.Field("error", parsed.error).EndObject().Take();
  const Page& page = ThePage();
  const zv::Analysis analysis = page.analysisDistances ? page.analysisDistances->Analyze(parsed.position)
                                                       : zv::AnalyzePosition(parsed.position, nullptr);
  answer.Field("index", zv::RankPosition(parsed.position))
      .Field("squares", zv::SquaresText(parsed.position))
      .Field("distance", analysis.distance)
      .Key("rows")
      .BeginArray();
  for (const zv::MoveRow& row : analysis.rows)
    answer.BeginObject().Field("move", row.notation).Field("total", row.total).EndObject();
  answer.EndArray().Key("bests").BeginArray();
  for (const zv::PieceBest& best : analysis.pieceBests)
    answer.BeginObject().Field("square", zv::SquareName(best.cell)).Field("best", best.best).EndObject();
  return answer.EndArray().EndObject().Take();
}

// "c3 d3 …" of an index, or "" outside 0..PositionCount-1.
std::string SquaresOfIndex(int32_t index) {
  if (index < 0 || index >= zv::PositionCount) return {};
  return zv::SquaresText(zv::ToPosition(zv::UnrankPlacement(index)));
}

// The index of a text of squares (or of an index), -1 when it names no placement.
int32_t IndexOfText(const std::string& text) {
  const zv::ParsedPosition parsed = zv::ParsePosition(text);
  return parsed.ok ? zv::RankPlacement(zv::ToPlacementSet(parsed.position)) : -1;
}

// A placement drawn uniformly among those at exactly `distance`, the same for
// the same seed; -1 without a database or a placement there.
int32_t RandomAtDistance(int distance, uint32_t seed) {
  Page& page = ThePage();
  if (!page.analysisDistances) return -1;
  const std::optional<zv::TPosition> drawn = page.analysisDistances->Draw(distance, zv::Band::None, seed);
  return drawn ? zv::RankPosition(*drawn) : -1;
}

}  // namespace

// A record file the page was given, before it replaces the page's own: how
// many puzzles it holds, or the problem the controller would meet in it (in
// the page's language), so that a file it cannot take never replaces one it
// can. Read only: nothing beside it is made or changed. The problem names
// the file as `name`, the one the player chose.
std::string CheckRecord(const std::string& file, const std::string& name) {
  zv::TRecord record;
  zv::TRecord::Options options;
  options.readOnly = true;
  std::vector<zv::PuzzleEntry> puzzles;
  zv::web::JsonWriter answer;
  answer.BeginObject();
  if (record.Open(file, options) && record.ReadPuzzles(puzzles))
    answer.Field("ok", true).Field("puzzles", puzzles.size());
  else
    answer.Field("ok", false).Field("problem", zv::RecordProblemText(record.Problem(), name));
  return answer.EndObject().Take();
}

EMSCRIPTEN_BINDINGS(zorventala_page) {
  emscripten::function("attachDatabase", &AttachDatabase);
  emscripten::function("start", &Start);
  emscripten::function("setLanguage", &SetLanguage);
  emscripten::function("translate", &TranslateText);
  emscripten::function("press", &Press);
  emscripten::function("move", &Move);
  emscripten::function("release", &Release);
  emscripten::function("key", &Key);
  emscripten::function("command", &Command);
  emscripten::function("selectRow", &SelectRow);
  emscripten::function("doubleClickRow", &DoubleClickRow);
  emscripten::function("paste", &Paste);
  emscripten::function("answer", &Answer);
  emscripten::function("playAgain", &PlayAgain);
  emscripten::function("setZoom", &SetZoom);
  emscripten::function("setActive", &SetActive);
  emscripten::function("close", &Close);
  emscripten::function("copyRecordAsClosed", &CopyRecordAsClosed);
  emscripten::function("checkRecord", &CheckRecord);
  emscripten::function("buildProgress", &BuildProgress);
  emscripten::function("buildFinished", &BuildFinished);
  emscripten::function("view", &View);
  emscripten::function("viewShown", &ViewShown);
  emscripten::function("takeRequests", &TakeRequests);
  emscripten::function("takeSettings", &TakeSettings);
  emscripten::function("commandTable", &CommandTable);
  emscripten::function("helpHtml", &HelpHtml);
  emscripten::function("statistics", &Statistics);
  emscripten::function("countsPerDistance", &CountsPerDistance);
  emscripten::function("analyze", &Analyze);
  emscripten::function("squaresOfIndex", &SquaresOfIndex);
  emscripten::function("indexOfText", &IndexOfText);
  emscripten::function("randomAtDistance", &RandomAtDistance);
  emscripten::constant("positionCount", static_cast<double>(zv::PositionCount));
}
