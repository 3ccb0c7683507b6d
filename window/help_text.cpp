#include "window/help_text.h"

namespace zv {

const std::vector<HelpSection>& HelpSections() {
  static const std::vector<HelpSection> sections = {
      {"Анализ (так окно открывается)",
       {
           {"щелчок по полю", "поставить или снять фишку (любая кнопка мыши; двойной щелчок — два щелчка)"},
           {"двойной щелчок по строке, Enter", "сыграть ход этой строки (Enter — выделенной)"},
           {"Пробел", "сыграть верхнюю строку: оптимальный ход"},
           {"Ctrl+Z", "отменить последнее изменение позиции"},
           {"Ctrl+Shift+Z, Ctrl+Y", "вернуть отменённое"},
           {"L", "оптимальная линия до цели"},
           {"H", "обвести фишки, с которых начинается оптимальный ход"},
           {"Ctrl+C", "скопировать позицию (поля c3 d3 …)"},
           {"Ctrl+V", "вставить позицию: поля или номер расстановки"},
           {"Ctrl+N", "новая задача на заданном расстоянии от цели"},
           {"P", "игра: решать позицию на доске самому, ответ скрыт"},
       }},
      {"Игра",
       {
           {"перетаскивание, щелчок по фишке и затем по полю", "сделать ход, если фишка может дойти до поля"},
           {"стрелки, Enter или Пробел", "квадрат-курсор; выбрать фишку, затем поле"},
           {"щелчок по выбранной фишке, Esc", "снять выбор"},
           {"H", "подсказка: фишка оптимального хода, при втором нажатии и её поле"},
           {"Ctrl+Z", "взять ход назад"},
           {"Ctrl+Shift+Z, Ctrl+Y", "повторить взятый назад ход"},
           {"Ctrl+R", "начать задачу сначала"},
           {"Ctrl+N", "новая задача, тоже в игре"},
           {"P", "вернуться к анализу позиции на доске"},
       }},
      {"Окно",
       {
           {"Ctrl+=, Ctrl++", "крупнее: 100, 150, 200, 250, 300%"},
           {"Ctrl+-", "мельче"},
           {"Ctrl+0", "100%"},
           {"F1", "эта справка"},
       }},
  };
  return sections;
}

namespace {

std::string Escaped(std::string_view text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

}  // namespace

std::string HelpHtml() {
  std::string html = "<html><body>";
  for (const HelpSection& section : HelpSections()) {
    html += "<h3>" + Escaped(section.title) +
            "</h3><table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\">";
    for (const HelpRow& row : section.rows)
      html += "<tr><td><b>" + Escaped(row.input) + "</b></td><td>" + Escaped(row.action) + "</td></tr>";
    html += "</table>";
  }
  html +=
      "<p>Клавиши с буквами действуют и в русской раскладке. Пока база данных рассчитывается, действуют только "
      "масштаб и справка.</p></body></html>";
  return html;
}

}  // namespace zv
