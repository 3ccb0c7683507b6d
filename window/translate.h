#pragma once

// The window's texts in the language it shows. The program's logic is built
// without Qt, yet Qt Linguist finds its texts by the macros below, and the
// window hands it Qt's translation to render them with. Without that, as in
// the logic's own tests, a text is shown as written: in Russian.

#include <initializer_list>
#include <string>
#include <string_view>

#if defined(QT_CORE_LIB)
#include <QtGlobal>
#else
#define QT_TRANSLATE_NOOP(scope, x) x
#define QT_TRANSLATE_N_NOOP(scope, x) x
#endif

namespace zv {

// Turns source, a text marked in context, into the language shown; n >= 0
// picks the form of a text with %n for that number.
using TranslateFunction = std::string (*)(const char* context, const char* source, int n);

// For the whole program; nullptr for the texts as written.
void SetTranslateFunction(TranslateFunction function);

// source in the language shown, %n replaced by n when n >= 0.
std::string Translate(const char* context, std::string_view source, int n = -1);

// pattern with %1, %2, … replaced by the arguments in turn. Each place is
// filled once, so an argument that holds a "%2" of its own stays as it is.
std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace zv
