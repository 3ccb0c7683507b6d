// SPDX-License-Identifier: GPL-3.0-or-later
// The page module: the controller behind the page, with the record and
// SQLite, reading the database's bytes that JavaScript copies into this
// module's heap (no packed copy). The view, the requests and the answers
// cross as JSON text (web/src/engine/ has their types).

#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "board/placement_set.h"
#include "board/position.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "controller/controller.h"
#include "controller/distances.h"
#include "controller/help_text.h"
#include "controller/window_language.h"
#include "database/posix_file.h"
#include "web/bindings/controller_json.h"
#include "web/bindings/web_translate.h"

namespace {

using emscripten::val;
using nlohmann::json;

constexpr std::size_t DatabaseSize = static_cast<std::size_t>(zv::PositionCount);

// The settings as the page keeps them (localStorage): read from the JSON the
// page gave at start, written back as JSON the page takes.
class WebSettingsStore : public zv::TSettingsStore {
 public:
  std::string Read(zv::TSettings& settings) override {
    zv::web::ReadSettingsJson(stored_, settings);
    return {};
  }
  void Write(const zv::TSettings& settings) override {
    stored_ = zv::web::SettingsJson(settings);
    changed_ = true;
  }
  void Give(const json& stored) { stored_ = stored; }
  // The settings' JSON when they changed since the last call, else "".
  std::string Take() {
    if (!changed_) return {};
    changed_ = false;
    return stored_.dump();
  }

 private:
  json stored_ = json::object();
  bool changed_ = false;
};

struct Page {
  WebSettingsStore settings;
  zv::TController controller{&settings};
  uint8_t* databaseBytes = nullptr;
  std::unique_ptr<zv::TDistances> analysisDistances;  // for analyze(), beside the controller's
};

Page& ThePage() {
  static Page page;
  return page;
}

// --- The database's bytes.

// The array JavaScript fills with the file's bytes, in chunks, before
// attachDatabase: a view of the heap, valid until the heap grows (fill it at once).
val AllocateDatabaseBytes() {
  Page& page = ThePage();
  if (page.databaseBytes == nullptr) page.databaseBytes = static_cast<uint8_t*>(std::calloc(DatabaseSize, 1));
  if (page.databaseBytes == nullptr) return val::null();
  return val(emscripten::typed_memory_view(DatabaseSize, page.databaseBytes));
}

std::span<const uint8_t> HeldBytes(double length) {
  const Page& page = ThePage();
  if (page.databaseBytes == nullptr || !(length > 0)) return {};
  return {page.databaseBytes, std::min(DatabaseSize, static_cast<std::size_t>(length))};
}

// The bytes are in (length of them: fewer than the file's read as 0); the
// controller's LoadDatabase request is answered. Without bytes (length 0),
// there was no file to read.
void AttachDatabase(double length) {
  Page& page = ThePage();
  const std::span<const uint8_t> bytes = HeldBytes(length);
  zv::LoadResult loaded;
  loaded.found = !bytes.empty();
  loaded.fileSize = bytes.size();
  page.analysisDistances = bytes.empty() ? nullptr : zv::ByteDistances(bytes);
  // No file: distances that all read 0, as the window's empty store; the
  // controller keeps its "no memory" message for a store it did not get.
  page.controller.AttachDistances(zv::ByteDistances(bytes), loaded);
}

// attachDatabase of the whole file; false without the array.
bool Attach() {
  if (ThePage().databaseBytes == nullptr) return false;
  AttachDatabase(static_cast<double>(DatabaseSize));
  return true;
}

// --- Start-up and language.

// {"recordFile": path or null, "databaseFound": bool, "settings": {...},
//  "version": "1.0.0", "active": bool}
void Start(const std::string& options) {
  Page& page = ThePage();
  const json given = json::parse(options, nullptr, false);
  if (given.is_object() && given.contains("settings")) page.settings.Give(given["settings"]);
  zv::TStartup startup;
  startup.folder = "/database";
  startup.userFolder = true;
  if (given.is_object()) {
    startup.databaseFound = given.value("databaseFound", false);
    if (const auto record = given.find("recordFile"); record != given.end() && record->is_string())
      startup.recordFile = record->get<std::string>();
    startup.windowActive = given.value("active", true);
    startup.version = given.value("version", std::string());
  }
  page.controller.Start(startup);
}

// The window's texts in a language ("en", "ru"), for the controller and the
// page; false for another.
bool SetLanguage(const std::string& code) {
  const std::optional<zv::Language> language = zv::LanguageOfCode(code);
  if (!language) return false;
  zv::web::InstallTranslation(code);
  ThePage().controller.SetShownLanguage(*language);
  return true;
}

std::string TranslateText(const std::string& context, const std::string& source, int n) {
  return zv::web::TranslateText(context.c_str(), source.c_str(), n);
}

// --- Input and output.

void Press(int x, int y) { ThePage().controller.Press(x, y); }
void Move(int x, int y) { ThePage().controller.Move(x, y); }
void Release(int x, int y) { ThePage().controller.Release(x, y); }
bool Key(const std::string& key) { return ThePage().controller.Key(key); }
void Command(int id) {
  if (id >= 0 && id <= static_cast<int>(zv::CommandId::PutDown))
    ThePage().controller.Command(static_cast<zv::CommandId>(id));
}
void SelectRow(int row) { ThePage().controller.SelectRow(row); }
void DoubleClickRow(int row) { ThePage().controller.DoubleClickRow(row); }
void Paste(const std::string& text) { ThePage().controller.Paste(text); }
void Answer(int id, int button, int number) { ThePage().controller.Answer(id, button, number); }
void PlayAgain(int index) { ThePage().controller.PlayAgain(index); }
void SetZoom(int percent) { ThePage().controller.SetZoom(percent); }
void SetActive(bool active) { ThePage().controller.SetActive(active); }
void Close() { ThePage().controller.Close(); }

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
  ThePage().controller.BuildProgress(level, static_cast<int64_t>(settled), seconds);
}
void BuildFinished(const std::string& result) {
  ThePage().controller.BuildFinished(zv::web::BuildResultOfJson(json::parse(result, nullptr, false)));
}

std::string View() { return zv::web::ViewJson(ThePage().controller.View()).dump(); }
void ViewShown() { ThePage().controller.ViewShown(); }
std::string TakeRequests() { return zv::web::RequestsJson(ThePage().controller.TakeRequests()).dump(); }
std::string TakeSettings() { return ThePage().settings.Take(); }

std::string CommandTable() { return zv::web::CommandTableJson().dump(); }
std::string HelpHtml() { return zv::HelpHtml(); }

// The record's figures, or null when the record cannot be read.
std::string Statistics() {
  zv::RecordStatistics statistics;
  if (!ThePage().controller.ReadStatistics(statistics)) return "null";
  return zv::web::StatisticsJson(statistics).dump();
}
std::string CountsPerDistance() { return json(ThePage().controller.CountsPerDistance()).dump(); }

// --- Positions, without the controller.

// {"ok", "error", "index", "squares", "distance", "rows": [{"move", "total"}],
// "bests": [{"square", "best"}]} of a position as squares or an index.
std::string Analyze(const std::string& text) {
  const zv::ParsedPosition parsed = zv::ParsePosition(text);
  json answer;
  answer["ok"] = parsed.ok;
  if (!parsed.ok) {
    answer["error"] = parsed.error;
    return answer.dump();
  }
  const Page& page = ThePage();
  const zv::Analysis analysis = page.analysisDistances ? page.analysisDistances->Analyze(parsed.position)
                                                       : zv::AnalyzePosition(parsed.position, nullptr);
  json rows = json::array();
  for (const zv::MoveRow& row : analysis.rows) rows.push_back({{"move", row.notation}, {"total", row.total}});
  json bests = json::array();
  for (const zv::PieceBest& best : analysis.pieceBests)
    bests.push_back({{"square", std::string(zv::SquareName(best.cell))}, {"best", best.best}});
  answer["index"] = zv::RankPosition(parsed.position);
  answer["squares"] = zv::SquaresText(parsed.position);
  answer["distance"] = analysis.distance;
  answer["rows"] = rows;
  answer["bests"] = bests;
  return answer.dump();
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

EMSCRIPTEN_BINDINGS(zorventala_page) {
  emscripten::function("allocateDatabaseBytes", &AllocateDatabaseBytes);
  emscripten::function("attachDatabase", &AttachDatabase);
  emscripten::function("attach", &Attach);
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
