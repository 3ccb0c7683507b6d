// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The controller's view, requests and record figures as JSON for the page
// (web/src/engine/controller.ts has their types), and the build's result back.

#include <nlohmann/json.hpp>
#include <vector>

#include "controller/controller.h"
#include "database/build.h"
#include "record/record_stats.h"

namespace zv::web {

nlohmann::json ViewJson(const TView& view);
nlohmann::json RequestsJson(const std::vector<TRequest>& requests);
nlohmann::json CommandTableJson();
nlohmann::json StatisticsJson(const RecordStatistics& statistics);
nlohmann::json SettingsJson(const TSettings& settings);
// Fills in what the JSON has; the rest stays as it is.
void ReadSettingsJson(const nlohmann::json& json, TSettings& settings);
// {"ok", "cancelled", "error", "seconds", "levels"}: what the Worker's build reported.
BuildResult BuildResultOfJson(const nlohmann::json& json);

}  // namespace zv::web
