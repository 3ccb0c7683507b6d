// SPDX-License-Identifier: GPL-3.0-or-later
// The page module: the analysis of the page's board, reading the database's
// bytes that JavaScript copies into this module's heap (no packed copy).
// Requests and answers cross as JSON text (web/src/engine/ has their types).

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "board/moves.h"
#include "board/placement_set.h"
#include "board/position.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "database/analysis.h"
#include "web/bindings/web_translate.h"

namespace {

using emscripten::val;
using nlohmann::json;

constexpr std::size_t DatabaseSize = static_cast<std::size_t>(zv::PositionCount);

uint8_t* databaseBytes = nullptr;
bool attached = false;

// The array JavaScript fills with the file's bytes, in chunks, before
// Attach: a view of the heap, valid until the heap grows (fill it at once).
val AllocateDatabaseBytes() {
  if (databaseBytes == nullptr) databaseBytes = static_cast<uint8_t*>(std::calloc(DatabaseSize, 1));
  if (databaseBytes == nullptr) return val::null();
  return val(emscripten::typed_memory_view(DatabaseSize, databaseBytes));
}

bool Attach() {
  attached = databaseBytes != nullptr;
  return attached;
}

int DistanceOf(int32_t index) { return attached ? databaseBytes[static_cast<std::size_t>(index)] : 0; }

// {"ok", "error", "index", "squares", "distance", "rows": [{"move", "total"}],
// "bests": [{"square", "best"}]}: the rows best first, in the window's order.
std::string Analyze(const std::string& text) {
  const zv::ParsedPosition parsed = zv::ParsePosition(text);
  json answer;
  answer["ok"] = parsed.ok;
  if (!parsed.ok) {
    answer["error"] = parsed.error;
    return answer.dump();
  }
  const zv::PlacementSet placement = zv::ToPlacementSet(parsed.position);
  zv::MoveSquaresList moves;
  zv::GenerateMoveSquares(placement, moves);
  std::array<uint32_t, zv::TMoveList::Capacity> keys{};
  const auto count = static_cast<std::size_t>(moves.count);
  for (std::size_t k = 0; k < count; ++k) {
    const zv::MoveSquares move = moves.entries[k];
    const zv::PlacementSet after = (placement & ~(zv::PlacementSet{1} << move.from)) | zv::PlacementSet{1} << move.to;
    keys[k] = static_cast<uint32_t>(DistanceOf(zv::RankPlacement(after)) + 1) << 16 | static_cast<uint32_t>(k);
  }
  zv::ExchangeSortByTotal(keys.data(), count);
  std::array<int, zv::SquareCount> best;
  best.fill(zv::PlacementAnalysis::NoMove);
  json rows = json::array();
  for (std::size_t r = 0; r < count; ++r) {
    const zv::MoveSquares move = moves.entries[keys[r] & 0xffffu];
    const int total = static_cast<int>(keys[r] >> 16);
    const std::string from(zv::SquareName(zv::CellOfPlayableIndex(move.from)));
    const std::string to(zv::SquareName(zv::CellOfPlayableIndex(move.to)));
    rows.push_back({{"move", from + to}, {"total", total}});
    best[move.from] = std::min(best[move.from], total);
  }
  json bests = json::array();
  for (int square = 0; square < zv::SquareCount; ++square)
    if (best[static_cast<std::size_t>(square)] < zv::PlacementAnalysis::NoMove)
      bests.push_back({{"square", std::string(zv::SquareName(zv::CellOfPlayableIndex(square)))},
                       {"best", best[static_cast<std::size_t>(square)]}});
  const int32_t index = zv::RankPlacement(placement);
  answer["index"] = index;
  answer["squares"] = zv::SquaresText(parsed.position);
  answer["distance"] = DistanceOf(index);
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

// A placement drawn uniformly among those at exactly `distance`, from a
// 32-bit seed; -1 when there is none.
int32_t RandomAtDistance(int distance, uint32_t seed) {
  if (!attached || distance < 0 || distance > 255) return -1;
  int64_t population = 0;
  for (std::size_t k = 0; k < DatabaseSize; ++k) population += databaseBytes[k] == distance;
  if (population == 0) return -1;
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  state ^= state >> 31;
  state *= 0xBF58476D1CE4E5B9ull;
  state ^= state >> 29;
  int64_t wanted = static_cast<int64_t>(state % static_cast<uint64_t>(population));
  for (std::size_t k = 0; k < DatabaseSize; ++k)
    if (databaseBytes[k] == distance && wanted-- == 0) return static_cast<int32_t>(k);
  return -1;
}

// The window's texts in a language ("en", "ru"); false for another.
bool SetLanguage(const std::string& code) { return zv::web::InstallTranslation(code); }

std::string TranslateText(const std::string& context, const std::string& source, int n) {
  return zv::web::TranslateText(context.c_str(), source.c_str(), n);
}

}  // namespace

EMSCRIPTEN_BINDINGS(zorventala_page) {
  emscripten::function("allocateDatabaseBytes", &AllocateDatabaseBytes);
  emscripten::function("attach", &Attach);
  emscripten::function("analyze", &Analyze);
  emscripten::function("squaresOfIndex", &SquaresOfIndex);
  emscripten::function("indexOfText", &IndexOfText);
  emscripten::function("randomAtDistance", &RandomAtDistance);
  emscripten::function("setLanguage", &SetLanguage);
  emscripten::function("translate", &TranslateText);
  emscripten::constant("positionCount", static_cast<double>(zv::PositionCount));
}
