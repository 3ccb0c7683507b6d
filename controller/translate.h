// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's texts in the language it shows. The program's logic is built
// without Qt, yet Qt Linguist finds its texts by the macros below, and the
// window hands it Qt's translation to render them with. Without that, as in
// the logic's own tests, a text is shown as written: in Russian.

#include <string>
#include <string_view>

#if defined(QT_CORE_LIB)
#include <QtGlobal>
#else
#if !defined(QT_TRANSLATE_NOOP)
#define QT_TRANSLATE_NOOP(scope, x) x
#endif
#define QT_TRANSLATE_N_NOOP(scope, x) x
#endif

#include "database/message.h"

namespace zv {

// Turns source, a text marked in context, into the language shown; n >= 0
// picks the form of a text with %n for that number.
using TranslateFunction = std::string (*)(const char* context, const char* source, int n);

// For the whole program; nullptr for the texts as written.
void SetTranslateFunction(TranslateFunction function);

// source in the language shown, %n replaced by n when n >= 0.
std::string Translate(const char* context, std::string_view source, int n = -1);

// The engine's message in the language shown: its template, and the reason
// of a system error among the common ones, translated.
std::string MessageText(const Message& message);
// A system error's reason in the language shown, for the common ones.
std::string SystemErrorReason(int error);

}  // namespace zv
