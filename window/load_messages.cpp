/*
 * Words what went wrong with the database, its folder or the window's settings, in the language
 * shown, and the question asked before a build. A pattern is translated first and filled in
 * afterwards, because the lookup goes by the Russian pattern with its %1 and %2 still in place.
 * The functions return the text and leave showing it to the caller.
 */
#include "window/load_messages.h"

#include <sstream>

#include "window/translate.h"

namespace zv {

namespace {

std::string Tr(std::string_view text) { return Translate("Messages", text); }

}  // namespace

// The checks are independent, so one load may give several lines; a load without problems gives an
// empty string.
std::string LoadProblemsText(const LoadResult& r) {
  std::string text;
  const auto line = [&text](std::string_view pattern, std::initializer_list<std::string_view> args) {
    text += FillIn(Tr(pattern), args) + "\n";
  };
  const std::string size = std::to_string(r.fileSize);
  const std::string expected = std::to_string(PositionCount);
  if (!r.readError.empty()) line(QT_TRANSLATE_NOOP("Messages", "Ошибка чтения базы данных: %1."), {r.readError});
  if (r.Incomplete())
    line(
        QT_TRANSLATE_NOOP(
            "Messages", "База данных неполная: в файле %1 байт вместо %2. Недостающие расстояния считаются равными 0."),
        {size, expected});
  if (r.TooLong())
    line(
        QT_TRANSLATE_NOOP("Messages", "Файл базы данных слишком длинный: %1 байт вместо %2. Лишние байты не читаются."),
        {size, expected});
  // The arguments are views of temporary strings that live until the call ends, which is enough
  // because line() appends the finished text before it returns.
  if (r.Damaged())
    line(QT_TRANSLATE_NOOP(
             "Messages",
             "База данных повреждена: байтов больше %1 — %2, первый по смещению %3 (значение %4). Эти расстояния "
             "считаются равными 0."),
         {std::to_string(MaxPackedDistance), std::to_string(r.damagedCount), std::to_string(r.firstDamagedIndex),
          std::to_string(r.firstDamagedValue)});
  // A read error alone does not lead to the advice to delete the file; a wrong length or damaged
  // bytes do.
  if (r.Incomplete() || r.TooLong() || r.Damaged())
    text += FillIn(
        Tr(QT_TRANSLATE_NOOP("Messages", "Чтобы рассчитать базу заново, удалите файл %1 и запустите программу.")),
        {DataFileName});
  return text;
}

// The pattern ends with its own full stop, so reason comes without one.
std::string BuildFailedText(const std::string& reason) {
  return FillIn(Tr(QT_TRANSLATE_NOOP("Messages", "Не удалось рассчитать базу данных: %1.")), {reason});
}

// The two cases are whole sentences, not one with a word swapped, so a translation can word them
// freely.
std::string BuildQuestionDetail(const std::string& dir, bool userFolder) {
  return FillIn(userFolder
                    ? Tr(QT_TRANSLATE_NOOP("Messages",
                                           "Да: расчёт займёт несколько секунд, файл базы данных (около 254 МБ) будет "
                                           "записан в папку пользователя %1."))
                    : Tr(QT_TRANSLATE_NOOP("Messages",
                                           "Да: расчёт займёт несколько секунд, файл базы данных (около 254 МБ) будет "
                                           "записан в текущую папку %1.")),
                {dir});
}

// The numbers tie the folder to %1 and the reason to %2, so a translation may turn their order
// round.
std::string DirectoryFailedText(const std::string& dir, const std::string& reason) {
  return FillIn(Tr(QT_TRANSLATE_NOOP("Messages", "Не удалось создать папку для базы данных %1: %2.")), {dir, reason});
}

std::string SettingsSkippedText(const std::string& reason) {
  return FillIn(
      Tr(QT_TRANSLATE_NOOP("Messages", "Настройки окна не прочитаны (%1): масштаб будет 100% и не запомнится.")),
      {reason});
}

}  // namespace zv
