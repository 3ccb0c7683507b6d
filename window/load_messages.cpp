#include "window/load_messages.h"

#include <sstream>

#include "window/translate.h"

namespace zv {

std::string LoadProblemsText(const LoadResult& r) {
  std::ostringstream text;
  if (!r.readError.empty()) text << "Ошибка чтения базы данных: " << r.readError << ".\n";
  if (r.Incomplete())
    text << "База данных неполная: в файле " << r.fileSize << " байт вместо " << PositionCount
         << ". Недостающие расстояния считаются равными 0.\n";
  if (r.TooLong())
    text << "Файл базы данных слишком длинный: " << r.fileSize << " байт вместо " << PositionCount
         << ". Лишние байты не читаются.\n";
  if (r.Damaged())
    text << "База данных повреждена: байтов больше " << MaxPackedDistance << " — " << r.damagedCount
         << ", первый по смещению " << r.firstDamagedIndex << " (значение " << r.firstDamagedValue
         << "). Эти расстояния считаются равными 0.\n";
  std::string result = text.str();
  if (r.Incomplete() || r.TooLong() || r.Damaged())
    result += "Чтобы рассчитать базу заново, удалите файл " + std::string(DataFileName) + " и запустите программу.";
  return result;
}

std::string BuildFailedText(const std::string& reason) { return "Не удалось рассчитать базу данных: " + reason + "."; }

std::string BuildQuestionDetail(const std::string& dir, bool userFolder) {
  return std::string(QT_TRANSLATE_NOOP("Messages",
                                       "Да: расчёт займёт несколько секунд, файл базы данных (около 254 МБ) "
                                       "будет записан ")) +
         (userFolder ? QT_TRANSLATE_NOOP("Messages", "в папку пользователя ")
                     : QT_TRANSLATE_NOOP("Messages", "в текущую папку ")) +
         dir + ".";
}

std::string DirectoryFailedText(const std::string& dir, const std::string& reason) {
  return "Не удалось создать папку для базы данных " + dir + ": " + reason + ".";
}

std::string SettingsSkippedText(const std::string& reason) {
  return "Настройки окна не прочитаны (" + reason + "): масштаб будет 100% и не запомнится.";
}

}  // namespace zv
