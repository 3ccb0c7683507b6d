// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The controller's view, requests and record figures as JSON text for the
// page (web/src/engine/controller.ts has their types), and what the page
// hands back as JavaScript objects.

#include <emscripten/val.h>

#include <string>
#include <vector>

#include "controller/controller.h"
#include "database/build.h"
#include "record/record_stats.h"
#include "web/bindings/json_writer.h"

namespace zv::web {

std::string ViewJson(const TView& view);
std::string RequestsJson(const std::vector<TRequest>& requests);
std::string CommandTableJson();
std::string StatisticsJson(const RecordStatistics& statistics);
std::string SettingsJson(const TSettings& settings);

// A JavaScript object, arrays included; not null.
bool IsObject(const emscripten::val& value);
// object[name] when it is a boolean; `absent` otherwise.
bool BooleanOf(const emscripten::val& object, const char* name, bool absent);
// Fills in what the page's stored settings (SettingsJson, parsed) have; the
// rest stays as it is.
void ReadSettings(const emscripten::val& stored, TSettings& settings);
// {ok, cancelled, error, seconds, lastIndex}: what the Worker's build reported.
BuildResult BuildResultOf(const emscripten::val& reported);

}  // namespace zv::web
