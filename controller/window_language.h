// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which language the window speaks: the one chosen under View → Language
// and saved in the settings, or else the system's.

#include <optional>
#include <string_view>

namespace zv {

enum class Language { Russian, English };

// As the settings keep it: "ru", "en".
std::string_view LanguageCode(Language language);
// Anything else, as a hand-edited or a later program's value, is no choice.
std::optional<Language> LanguageOfCode(std::string_view code);

// The language of the user's messages as Qt reads the environment: the
// first of LANGUAGE's list, else LC_ALL, LC_MESSAGES, LANG, the first set
// and not empty. Russian for a Russian locale and for C, POSIX or none,
// English for any other language. Each argument may be null (unset).
Language SystemLanguage(const char* language, const char* lcAll, const char* lcMessages, const char* lang);

// The saved choice first, then the system's.
Language WindowLanguage(std::optional<Language> saved, Language system);

}  // namespace zv
