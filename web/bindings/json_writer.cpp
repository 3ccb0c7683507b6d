// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/bindings/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zv::web {

// afterValue_ is the writer's whole memory of where it stands. In [1,2] the bracket leaves it
// false, so 1 goes out bare and sets it, and 2 gets the comma.
void JsonWriter::Separate() {
  if (afterValue_) text_ += ',';
  afterValue_ = true;
}

JsonWriter& JsonWriter::Open(char bracket) {
  Separate();
  text_ += bracket;
  afterValue_ = false;
  return *this;
}

// No comma here, even after a last element. The closed object or array is itself a value, so what
// follows needs one. Nesting is not recorded: the caller pairs the brackets.
JsonWriter& JsonWriter::Close(char bracket) {
  text_ += bracket;
  afterValue_ = true;
  return *this;
}

// Written as a string value, so it gets its comma and escapes there; clearing the flag keeps a
// comma from following the colon.
JsonWriter& JsonWriter::Key(std::string_view key) {
  Value(key);
  text_ += ':';
  afterValue_ = false;
  return *this;
}

JsonWriter& JsonWriter::Value(std::string_view text) {
  Separate();
  text_ += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        text_ += "\\\"";
        break;
      case '\\':
        text_ += "\\\\";
        break;
      case '\n':
        text_ += "\\n";
        break;
      case '\r':
        text_ += "\\r";
        break;
      case '\t':
        text_ += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          constexpr char Hex[] = "0123456789abcdef";
          text_ += "\\u00";
          text_ += Hex[c >> 4];
          text_ += Hex[c & 15];
        } else {
          text_ += c;
        }
    }
  }
  text_ += '"';
  return *this;
}

JsonWriter& JsonWriter::Value(bool value) {
  Separate();
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Integer(int64_t value) {
  Separate();
  char digits[24];
  // to_chars writes no terminator, so its end pointer bounds the text. The longest int64_t takes
  // 20 characters.
  text_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  return *this;
}

JsonWriter& JsonWriter::Unsigned(uint64_t value) {
  Separate();
  char digits[24];
  text_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  return *this;
}

JsonWriter& JsonWriter::Value(double value) {
  // Tested before Separate, because Value(nullptr) writes its own comma.
  if (!std::isfinite(value)) return Value(nullptr);
  Separate();
  // 17 significant digits name every double exactly (0.1 reads
  // "0.10000000000000001", which JSON.parse makes 0.1 again). Looking for
  // the shortest would bring strtod into the page module: 7 KB gzipped.
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.17g", value);
  text_ += digits;
  return *this;
}

JsonWriter& JsonWriter::Value(std::nullptr_t) {
  Separate();
  text_ += "null";
  return *this;
}

}  // namespace zv::web
