#pragma once

// Marks the window's texts for Qt Linguist where Qt is not at hand: the
// program's logic is built without Qt, yet lupdate finds its texts by this
// macro, and the window translates them when it shows them.

#if defined(QT_CORE_LIB)
#include <QtGlobal>
#else
#define QT_TRANSLATE_NOOP(scope, x) x
#endif
