// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/record_texts.h"

#include "controller/translate.h"

namespace zv {

namespace {

// Chooses the sentence for a fault of the games' record and puts the file's name into it.
// ProblemPattern returns the Russian pattern, only marked for translation; RecordProblemText looks
// up the translation and then fills in the name. Except for a failed write, which speaks of the
// last change only, each sentence says that games are not recorded.
std::string_view ProblemPattern(RecordFault fault) {
  switch (fault) {
    case RecordFault::None:
      // The empty pattern stands for no problem, and RecordProblemText turns it into an empty
      // result.
      return {};
    case RecordFault::Damaged:
      return QT_TRANSLATE_NOOP("Messages", "Файл записи игр %1 повреждён. Он оставлен как есть, игры не записываются.");
    case RecordFault::Foreign:
      return QT_TRANSLATE_NOOP("Messages",
                               "Файл %1 — не запись игр этой программы. Он оставлен как есть, игры не записываются.");
    case RecordFault::Newer:
      return QT_TRANSLATE_NOOP(
          "Messages",
          "Файл записи игр %1 записан более новой версией программы. Он оставлен как есть, игры не "
          "записываются.");
    case RecordFault::Locked:
      return QT_TRANSLATE_NOOP("Messages", "Файл записи игр %1 занят другой программой. Игры не записываются.");
    case RecordFault::ReadOnly:
      return QT_TRANSLATE_NOOP("Messages", "Файл записи игр %1 недоступен для записи. Игры не записываются.");
    case RecordFault::WriteFailed:
      return QT_TRANSLATE_NOOP("Messages",
                               "Не удалось дописать %1 (нет места на диске?). Последнее изменение задачи не записано.");
    case RecordFault::ForeignLog:
      return QT_TRANSLATE_NOOP("Messages",
                               "Рядом с файлом записи игр %1 лежит чужой журнал. Оба оставлены как есть, игры не "
                               "записываются.");
    // Both share the general sentence after the switch. Without a default label, a compiler can
    // warn when a new fault has no case here.
    case RecordFault::Missing:
    case RecordFault::CannotOpen:
      break;
  }
  return QT_TRANSLATE_NOOP("Messages", "Не удалось открыть %1. Игры не записываются.");
}

}  // namespace

std::string RecordProblemText(const RecordProblem& problem, const std::string& file) {
  const std::string_view pattern = ProblemPattern(problem.fault);
  // The empty pattern is caught before the lookup, so Translate gets only real patterns.
  return pattern.empty() ? std::string() : FillIn(Translate("Messages", pattern), {file});
}

}  // namespace zv
