// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/window_language.h"

namespace zv {

namespace {

// The null test has to come first, as value is read next. An empty variable counts as unset, so
// SystemLanguage goes on to the next one.
bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// "ru_RU.UTF-8@euro" → "ru"; "C.UTF-8" → "C".
std::string_view LanguagePart(std::string_view locale) { return locale.substr(0, locale.find_first_of("_.@-")); }

}  // namespace

std::string_view LanguageCode(Language language) { return language == Language::English ? "en" : "ru"; }

// The match is exact: "EN" or "en_US" gives no choice, and WindowLanguage then falls back on the
// system's language.
std::optional<Language> LanguageOfCode(std::string_view code) {
  if (code == "en") return Language::English;
  if (code == "ru") return Language::Russian;
  return std::nullopt;
}

Language SystemLanguage(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
  std::string_view locale;
  if (Set(language)) {
    const std::string_view list = language;
    // Only the first entry counts: "de:ru" gives "de" and so English, though Russian stands
    // second. Without a colon find returns npos, and substr keeps the whole text.
    locale = list.substr(0, list.find(':'));
  } else if (Set(lcAll)) {
    locale = lcAll;
  } else if (Set(lcMessages)) {
    locale = lcMessages;
  } else if (Set(lang)) {
    locale = lang;
  }
  // With none of the four set, locale is still empty here, and so is name, which selects Russian.
  const std::string_view name = LanguagePart(locale);
  if (name.empty() || name == "ru" || name == "C" || name == "POSIX") return Language::Russian;
  return Language::English;
}

Language WindowLanguage(std::optional<Language> saved, Language system) { return saved.value_or(system); }

}  // namespace zv
