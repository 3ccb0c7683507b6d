// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/translate.h"

#include <atomic>
#include <vector>

#include "database/posix_file.h"

namespace zv {

namespace {

// Set once as the window starts; atomic, as the build's thread makes texts
// too.
std::atomic<TranslateFunction> installed{nullptr};

// Goes through source once, so the digits put in are not scanned again. Only "%n" is replaced: "%n
// of %1" with 3 gives "3 of %1", and a '%' at the very end is copied as it is.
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
  // One load serves both the test and the call, so a change made in between cannot leave a null
  // pointer to call. The copy into a string supplies the terminating zero that a string_view need
  // not have.
  if (const TranslateFunction function = installed.load()) return function(context, std::string(source).c_str(), n);
  return n >= 0 ? WithNumber(source, n) : std::string(source);
}

std::string SystemErrorReason(int error) {
  const std::string_view common = CommonSystemErrorText(error);
  return common.empty() ? SystemReason(error) : Translate(EngineContext, common);
}

std::string MessageText(const Message& message) {
  std::vector<std::string> args = message.args;
  // The reason goes in last and so takes the number after the message's own arguments: with one
  // path in args, "cannot write %1: %2" gets it as %2.
  if (message.systemError != 0) args.push_back(SystemErrorReason(message.systemError));
  return FillIn(Translate(EngineContext, message.pattern), args);
}

}  // namespace zv
