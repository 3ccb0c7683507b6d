// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/load_messages.h"

#include <string>
#include <vector>

#include "controller/translate.h"

namespace zv {

namespace {

// Builds the window's texts about loading and computing the database. Each Russian pattern is
// translated first and has its values filled in afterwards, so the lookup sees the fixed pattern
// and never a path or a reason. LoadProblemsText joins its problems with a newline after each,
// while the other functions return one text without a newline at its end.
std::string Tr(std::string_view text) { return Translate("Messages", text); }

// The engine writes its messages as clauses for the command line's lines;
// the window shows them as sentences. A translation may be one already.
std::string Sentence(std::string text) {
  // Only ASCII a to z is raised, by the 32 between the two cases: 'f' (102) becomes 'F' (70). The
  // first byte of a Cyrillic letter in UTF-8 lies outside that range, so such a text keeps its
  // first character whole.
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') text.front() = static_cast<char>(text.front() - 32);
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

}  // namespace

std::string LoadProblemsText(const LoadResult& r) {
  std::string text;
  if (!r.readError.empty()) {
    // The plain readError is the fallback for when no structured problem came with it. The reason
    // stands inside a longer sentence, so it does not go through Sentence.
    const std::string reason = r.readProblem.Empty() ? r.readError : MessageText(r.readProblem);
    text += FillIn(Tr(QT_TRANSLATE_NOOP("Messages", "Ошибка чтения базы данных: %1.")), {reason}) + "\n";
  }
  const std::vector<Message> problems = FileProblems(r);
  for (const Message& problem : problems) text += Sentence(MessageText(problem)) + "\n";
  // The advice to delete the file comes once, after the whole list, and a read error alone does
  // not bring it.
  if (!problems.empty())
    text += FillIn(
        Tr(QT_TRANSLATE_NOOP("Messages", "Чтобы рассчитать базу заново, удалите файл %1 и запустите программу.")),
        {DataFileName});
  return text;
}

std::string BuildFailedText(const std::string& reason) {
  return FillIn(Tr(QT_TRANSLATE_NOOP("Messages", "Не удалось рассчитать базу данных: %1.")), {reason});
}

std::string BuildQuestionDetail(const std::string& dir, bool userFolder) {
  // Two complete sentences, not one with a spliced phrase, so that each can be translated as a
  // whole.
  return FillIn(userFolder
                    ? Tr(QT_TRANSLATE_NOOP("Messages",
                                           "Да: расчёт займёт несколько секунд, файл базы данных (около 254 МБ) будет "
                                           "записан в папку пользователя %1."))
                    : Tr(QT_TRANSLATE_NOOP("Messages",
                                           "Да: расчёт займёт несколько секунд, файл базы данных (около 254 МБ) будет "
                                           "записан в текущую папку %1.")),
                {dir});
}

std::string DirectoryFailedText(const std::string& dir, const std::string& reason) {
  return FillIn(Tr(QT_TRANSLATE_NOOP("Messages", "Не удалось создать папку для базы данных %1: %2.")), {dir, reason});
}

std::string SettingsSkippedText(const std::string& reason) {
  return FillIn(
      Tr(QT_TRANSLATE_NOOP("Messages", "Настройки окна не прочитаны (%1): масштаб будет 100% и не запомнится.")),
      {reason});
}

}  // namespace zv
