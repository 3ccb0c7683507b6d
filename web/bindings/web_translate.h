// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The page's translate function: the window's translations, converted at
// build time from translations/*.ts (texts_table.mjs), looked up as Qt looks
// them up, with Qt's choice of plural form.

#include <string>
#include <string_view>

namespace zv::web {

struct TranslatedText {
  const char* context;
  const char* source;
  const char* forms[3];  // one, or the plural forms in the language's order
  int formCount;
};

struct TranslationTable {
  const char* language;  // "en", "ru"
  const TranslatedText* texts;
  int count;
};

extern const TranslationTable TranslationTables[];
extern const int TranslationTableCount;

// Installs the texts of a language ("en", "ru") as the controller's translate
// function; false, and the texts as written, for one without a table.
bool InstallTranslation(std::string_view language);

// For tests and the page's own lookups: source in the installed language.
std::string TranslateText(const char* context, const char* source, int n);

}  // namespace zv::web
