#pragma once

// The help the window shows on F1: every mouse action and key, by mode.

#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr std::string_view HelpTitle = "Справка";

struct HelpRow {
  std::string_view input;   // "Ctrl+Z", "щелчок по полю"
  std::string_view action;  // what it does
};

struct HelpSection {
  std::string_view title;
  std::vector<HelpRow> rows;
};

const std::vector<HelpSection>& HelpSections();

// The sections as one HTML page of short tables.
std::string HelpHtml();

}  // namespace zv
