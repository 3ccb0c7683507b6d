/*
 * Turns a fault of the game record file into the Russian sentence that tells the user what
 * happened and what is no longer recorded, with the file's name put in as given.
 */
#include "window/record_texts.h"

namespace zv {

std::string RecordProblemText(const RecordProblem& problem, const std::string& file) {
  const std::string record = "Файл записи игр " + file;
  // There is no default, so a compiler can warn when a new fault has no text here.
  switch (problem.fault) {
    case RecordFault::None:
      return "";
    case RecordFault::Damaged:
      return record + " повреждён. Он оставлен как есть, игры не записываются.";
    case RecordFault::Foreign:
      return "Файл " + file + " — не запись игр этой программы. Он оставлен как есть, игры не записываются.";
    case RecordFault::Newer:
      return record + " записан более новой версией программы. Он оставлен как есть, игры не записываются.";
    case RecordFault::Locked:
      return record + " занят другой программой. Игры не записываются.";
    case RecordFault::ReadOnly:
      return record + " недоступен для записи. Игры не записываются.";
    case RecordFault::WriteFailed:
      return "Не удалось дописать " + file + " (нет места на диске?). Последнее изменение задачи не записано.";
    // Both share the general sentence after the switch.
    case RecordFault::Missing:
    case RecordFault::CannotOpen:
      break;
  }
  return "Не удалось открыть " + file + ". Игры не записываются.";
}

}  // namespace zv
