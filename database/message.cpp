// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/message.h"

#include <cerrno>

#include "database/posix_file.h"

namespace zv {

namespace {

// Turns an English template and its values into the text printed for the user. Both FillIn
// overloads share one scan of the pattern, and Message::English adds the system's reason as one
// more value before calling it. The error texts are literals, so their views stay valid.
template <class Args>
std::string Filled(std::string_view pattern, const Args& values) {
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool place = pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9';
    // A k equal to values.size() means copy the character: with two values, "%3" stays in the text
    // as written, and so does a lone "%". Only one digit counts, so "%12" is the first value
    // followed by "2".
    const auto k = place ? static_cast<std::size_t>(pattern[i + 1] - '1') : values.size();
    if (k < values.size()) {
      // Goes through begin() because an initializer_list has no operator[].
      text += *(values.begin() + static_cast<std::ptrdiff_t>(k));
      // Skips the digit as well, which would otherwise be copied after the value.
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

}  // namespace

std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> args) {
  return Filled(pattern, args);
}

std::string FillIn(std::string_view pattern, const std::vector<std::string>& args) { return Filled(pattern, args); }

std::string_view CommonSystemErrorText(int error) {
  switch (error) {
    case ENOENT:
      return QT_TRANSLATE_NOOP("Engine", "No such file or directory");
    case EACCES:
      return QT_TRANSLATE_NOOP("Engine", "Permission denied");
    case EPERM:
      return QT_TRANSLATE_NOOP("Engine", "Operation not permitted");
    case ENOSPC:
      return QT_TRANSLATE_NOOP("Engine", "No space left on device");
    case EROFS:
      return QT_TRANSLATE_NOOP("Engine", "Read-only file system");
    case EISDIR:
      return QT_TRANSLATE_NOOP("Engine", "Is a directory");
    case ENOTDIR:
      return QT_TRANSLATE_NOOP("Engine", "Not a directory");
    case EIO:
      return QT_TRANSLATE_NOOP("Engine", "Input/output error");
    case ENOMEM:
      return QT_TRANSLATE_NOOP("Engine", "Cannot allocate memory");
    case EDQUOT:
      return QT_TRANSLATE_NOOP("Engine", "Disk quota exceeded");
    case EFBIG:
      return QT_TRANSLATE_NOOP("Engine", "File too large");
    case ELOOP:
      return QT_TRANSLATE_NOOP("Engine", "Too many levels of symbolic links");
    case ENAMETOOLONG:
      return QT_TRANSLATE_NOOP("Engine", "File name too long");
    default:
      return {};
  }
}

std::string Message::English() const {
  if (systemError == 0) return FillIn(pattern, args);
  std::vector<std::string> all = args;
  // The reason comes last, so with two arguments the pattern names it as %3.
  all.push_back(SystemReason(systemError));
  return FillIn(pattern, all);
}

}  // namespace zv
