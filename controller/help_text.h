// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The help the window shows on F1: the rules of the game and what the
// numbers mean, then every mouse action and key, by mode. The keys come from
// the table of commands.

#include <string>
#include <string_view>
#include <vector>

#include "controller/translate.h"

namespace zv {

inline constexpr std::string_view HelpTitle = QT_TRANSLATE_NOOP("Help", "Справка");

// In the language shown.
struct HelpRow {
  std::string input;   // "Ctrl+Z", "щелчок по полю"
  std::string action;  // what it does
};

struct HelpSection {
  std::string title;
  std::vector<HelpRow> rows;
};

// The rules, one paragraph each, as written.
const std::vector<std::string_view>& HelpRules();

// The sections of the key tables: analysis, play, the window.
std::vector<HelpSection> HelpSections();

// The rules and the sections as one HTML page, in the language shown.
std::string HelpHtml();

}  // namespace zv
