// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the engine has to say, kept apart from its words: an English template
// with %1, %2, … and the values that fill it, one of which may be a system
// error. The command line prints it in English; the window renders it in its
// own language, from the same template (Qt Linguist finds the templates under
// the context "Engine").

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if !defined(QT_TRANSLATE_NOOP)
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace zv {

inline constexpr const char* EngineContext = "Engine";

struct Message {
  Message() = default;
  Message(std::string_view pattern, std::vector<std::string> args = {}, int systemError = 0)
      : pattern(pattern), args(std::move(args)), systemError(systemError) {}

  std::string_view pattern;  // English, a literal marked for translation; empty: nothing to say
  std::vector<std::string> args;
  // errno, filling the place after the arguments; 0: none.
  int systemError = 0;

  bool Empty() const { return pattern.empty(); }
  // As the command line prints it.
  std::string English() const;
};

// pattern with %1, %2, … replaced by the arguments in turn. Each place is
// filled once, so an argument that holds a "%2" of its own stays as it is.
std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> args);
std::string FillIn(std::string_view pattern, const std::vector<std::string>& args);

// The reason of a common system error (ENOENT, EACCES, ENOSPC, …) as a text
// marked for translation, in the C library's English; empty for the others.
std::string_view CommonSystemErrorText(int error);

}  // namespace zv
