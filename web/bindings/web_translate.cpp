// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/bindings/web_translate.h"

#include <map>
#include <utility>

#include "controller/translate.h"

namespace zv::web {

namespace {

using Key = std::pair<std::string_view, std::string_view>;

// Keys view the context and source strings of a translation table and values point at its entries.
// Nothing but the language name is copied, so the table must outlive its installation.
struct Installed {
  std::string language;
  std::map<Key, const TranslatedText*> texts;
};

Installed& Current() {
  static Installed installed;
  return installed;
}

// Qt's plural forms: English one/other; Russian one/few/many.
int PluralForm(std::string_view language, int n) {
  // Russian examples: 1 and 21 give form 0, 3 and 22 give 1, while 5, 11, 12 and 111 give 2,
  // because the teens are taken out by n % 100.
  if (language == "ru") {
    if (n % 10 == 1 && n % 100 != 11) return 0;
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20)) return 1;
    return 2;
  }
  return n == 1 ? 0 : 1;
}

std::string WithNumber(std::string_view text, int n) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A negative n means the text has no number, and %n then stays as written.
    if (n >= 0 && text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += std::to_string(n);
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string TranslateText(const char* context, const char* source, int n) {
  const Installed& installed = Current();
  const auto found = installed.texts.find(Key(context, source));
  // With no entry the source text itself is shown, still with its number filled in.
  if (found == installed.texts.end()) return WithNumber(source, n);
  const TranslatedText& text = *found->second;
  int form = 0;
  // The cap keeps the index inside the forms present: Russian n = 5 asks for form 2, but a text
  // with two forms gives form 1.
  if (n >= 0 && text.formCount > 1) form = std::min(PluralForm(installed.language, n), text.formCount - 1);
  return WithNumber(text.forms[form], n);
}

bool InstallTranslation(std::string_view language) {
  Installed& installed = Current();
  installed.language = std::string(language);
  // Emptied before the search, so a language without a table falls back to source texts instead of
  // keeping the previous language's.
  installed.texts.clear();
  SetTranslateFunction(TranslateText);
  for (int t = 0; t < TranslationTableCount; ++t) {
    const TranslationTable& table = TranslationTables[t];
    if (language != table.language) continue;
    for (int k = 0; k < table.count; ++k)
      installed.texts.emplace(Key(table.texts[k].context, table.texts[k].source), &table.texts[k]);
    return true;
  }
  return false;
}

}  // namespace zv::web
