// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// JSON text written value by value, for what the page module hands the page
// (the page reads it with JSON.parse). Small on purpose: the page module is
// downloaded on every visit, and a general JSON library was a tenth of it.
//
//   JsonWriter json;
//   json.BeginObject().Field("distance", 7).Key("rows").BeginArray();
//   ...
//   json.EndArray().EndObject();
//
// Commas come by themselves; a Key is followed by exactly one value.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zv::web {

class JsonWriter {
 public:
  JsonWriter& BeginObject() { return Open('{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray() { return Open('['); }
  JsonWriter& EndArray() { return Close(']'); }
  JsonWriter& Key(std::string_view key);

  // Strings are written as UTF-8, with quotes, backslashes and control
  // characters escaped.
  JsonWriter& Value(std::string_view text);
  JsonWriter& Value(const char* text) { return Value(std::string_view(text)); }
  JsonWriter& Value(const std::string& text) { return Value(std::string_view(text)); }
  JsonWriter& Value(bool value);
  template <std::integral T>
  requires(!std::same_as<T, bool>) JsonWriter& Value(T value) {
    if constexpr (std::is_signed_v<T>)
      return Integer(static_cast<int64_t>(value));
    else
      return Unsigned(static_cast<uint64_t>(value));
  }
  // Read back by JSON.parse as the same double; null when not finite.
  JsonWriter& Value(double value);
  JsonWriter& Value(std::nullptr_t);
  template <typename T>
  JsonWriter& Value(const std::optional<T>& value) {
    return value ? Value(*value) : Value(nullptr);
  }

  template <typename T>
  JsonWriter& Field(std::string_view key, const T& value) {
    Key(key);
    return Value(value);
  }

  const std::string& Text() const { return text_; }
  std::string Take() { return std::move(text_); }

 private:
  JsonWriter& Open(char bracket);
  JsonWriter& Close(char bracket);
  JsonWriter& Integer(int64_t value);
  JsonWriter& Unsigned(uint64_t value);
  // A comma before a value or key that follows another in its object or array.
  void Separate();

  std::string text_;
  bool afterValue_ = false;
};

}  // namespace zv::web
