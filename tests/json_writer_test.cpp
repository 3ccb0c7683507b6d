// SPDX-License-Identifier: GPL-3.0-or-later
// The page module's JSON writer, read back by a full JSON parser: what
// JSON.parse makes of the page module's text.
#include "web/bindings/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zv::web {
namespace {

using nlohmann::json;

// Parses what a writer produced, with exceptions turned off, so malformed text is recorded as a
// failure and comes back as a discarded value instead of throwing. The tests compare the exact
// text where only one spelling is right, as for commas, nulls and integers, and read it back
// through this function where several are, as for escapes and fractions.
json ReadBack(const JsonWriter& writer) {
  json parsed = json::parse(writer.Text(), nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << writer.Text();
  return parsed;
}

TEST(JsonWriterTest, NestedObjectsAndArraysHaveTheirCommas) {
  JsonWriter writer;
  // Each key takes one value, which may be a whole array or object. The empty containers check
  // that a closed one counts as an entry: true needs a comma after {}, while {} itself, being
  // first, has none. An empty optional is written as null and its key is kept.
  writer.BeginObject()
      .Field("a", 1)
      .Key("empty")
      .BeginArray()
      .EndArray()
      .Key("list")
      .BeginArray()
      .BeginObject()
      .EndObject()
      .Value(true)
      .BeginArray()
      .Value(nullptr)
      .Value(false)
      .EndArray()
      .EndArray()
      .Key("inner")
      .BeginObject()
      .Field("b", "c")
      .Field("none", std::optional<int>())
      .Field("some", std::optional<std::string>("x"))
      .EndObject()
      .EndObject();
  EXPECT_EQ(writer.Text(),
            R"({"a":1,"empty":[],"list":[{},true,[null,false]],"inner":{"b":"c","none":null,"some":"x"}})");
}

TEST(JsonWriterTest, StringsReadBackByteForByte) {
  // The nul is added as a string of its own, because a literal converted to std::string would end
  // at it.
  const std::string texts[] = {
      "",
      "plain",
      "quote \" and backslash \\ and slash /",
      "line\nreturn\rtab\tbell\a nul" + std::string(1, '\0') + " unit\x1f del\x7f",
      "Задача № 12 — «Зорвентала»",
      "emoji \xF0\x9F\x98\x80 and U+2028 \xE2\x80\xA8",
  };
  for (const std::string& text : texts) {
    JsonWriter writer;
    writer.BeginArray().Value(text).EndArray();
    EXPECT_EQ(ReadBack(writer), json::array({text})) << writer.Text();
  }
}

TEST(JsonWriterTest, NumbersReadBackAsTheSameValues) {
  const double doubles[] = {0.0,
                            -0.0,
                            0.1,
                            1.0 / 3.0,
                            2.5,
                            -1e-300,
                            1e300,
                            123456789.125,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min()};
  for (const double value : doubles) {
    JsonWriter writer;
    writer.BeginArray().Value(value).EndArray();
    const json parsed = ReadBack(writer);
    // Checked before indexing, since parsed[0] is valid only on an array. Any number type passes,
    // so 0.0 may be written as 0.
    ASSERT_TRUE(parsed.is_array() && parsed[0].is_number()) << writer.Text();
    EXPECT_EQ(parsed[0].get<double>(), value) << writer.Text();
  }
  JsonWriter notFinite;
  // JSON has no spelling for NaN or infinity, so both become null.
  notFinite.BeginArray().Value(std::nan("")).Value(-HUGE_VAL).EndArray();
  EXPECT_EQ(notFinite.Text(), "[null,null]");

  // Compared as text because a detour through double would round the limits: 9223372036854775807
  // would end in 808. The largest unsigned value also shows that it is not written as a signed -1.
  JsonWriter integers;
  integers.BeginArray()
      .Value(std::numeric_limits<int64_t>::min())
      .Value(std::numeric_limits<int64_t>::max())
      .Value(std::numeric_limits<uint64_t>::max())
      .Value(-7)
      .Value(std::size_t{0})
      .EndArray();
  EXPECT_EQ(integers.Text(), "[-9223372036854775808,9223372036854775807,18446744073709551615,-7,0]");
}

}  // namespace
}  // namespace zv::web
