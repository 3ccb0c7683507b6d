/*
 * Renders texts through an installed function or, while none is installed, from the source text
 * itself. Translate loads the shared pointer once per call, so a change from another thread cannot
 * fall between the null test and the call. FillIn works apart from this, putting arguments into
 * the numbered places of a pattern.
 */
#include "window/translate.h"

#include <atomic>
#include <vector>

namespace zv {

namespace {

// Set once as the window starts; atomic, as the build's thread makes texts
// too.
std::atomic<TranslateFunction> installed{nullptr};

std::string WithNumber(std::string_view source, int n) {
  std::string text;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '%' && i + 1 < source.size() && source[i + 1] == 'n') {
      text += std::to_string(n);
      ++i;
    } else {
      text += source[i];
    }
  }
  return text;
}

}  // namespace

void SetTranslateFunction(TranslateFunction function) { installed.store(function); }

std::string Translate(const char* context, std::string_view source, int n) {
  if (const TranslateFunction function = installed.load()) return function(context, std::string(source).c_str(), n);
  // A negative n means the text has no number, so any %n in it stays as written.
  return n >= 0 ? WithNumber(source, n) : std::string(source);
}

std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> args) {
  const std::vector<std::string_view> values(args);
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool place = pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9';
    // values.size() stands for "no place here". With two arguments, "%3" gives k = 2, which is not
    // below 2, so its characters are copied unchanged.
    const std::size_t k = place ? static_cast<std::size_t>(pattern[i + 1] - '1') : values.size();
    if (k < values.size()) {
      text += values[k];
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

}  // namespace zv
