// JSON values: how they print (the runner's output and saved files are read
// by tools and tests), how faults in a text are reported, and how documents
// read in place agree with owned values.

#include "platform/data/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "platform/data/data_file.h"
#include "platform/data/json_document.h"

namespace engine {
namespace {

// Each value is checked against its exact printed text, and finite numbers are then parsed back
// and compared, so a change in formatting shows up even where the value would survive it.
TEST(JsonTest, PrintsNumbersAndTextAsTheyReadBack) {
  struct Case {
    Json value;
    const char* text;
  };
  // The pairs sit on the edges of the format. A whole double keeps its ".0" (65.0) while an
  // integer has none (-7). 0.1f shows the digits it has once widened to double. Plain notation
  // holds for 1e14 and 0.0001, and an exponent takes over at 1e15 and 0.00001. A byte that is not
  // UTF-8 becomes U+FFFD (ef bf bd), and object keys come out sorted, so b, a prints as a, b.
  const Case cases[] = {
      {65.0, "65.0"},
      {299.04052734375, "299.04052734375"},
      {0.1f, "0.10000000149011612"},
      {-0.0, "-0.0"},
      {1e14, "100000000000000.0"},
      {1e15, "1e+15"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {-2.5e-300, "-2.5e-300"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-7, "-7"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
      {"say \"hi\"\\\n\t\x01", R"("say \"hi\"\\\n\t\u0001")"},
      {"caf\xc3\xa9 \xe4\xbd\xa0", "\"caf\xc3\xa9 \xe4\xbd\xa0\""},
      {"bad \xff byte \xc3", "\"bad \xef\xbf\xbd byte \xef\xbf\xbd\""},
      {Json{{"b", 1}, {"a", {true, nullptr}}}, R"({"a":[true,null],"b":1})"},
      {Json::object(), "{}"},
      {Json::array(), "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.dump(), c.text);
    // Infinity prints as null, which cannot read back as the number it was, so it is left out.
    // is_number() stands first so that get<double>() is not asked of text or containers.
    if (c.value.is_number() && !std::isinf(c.value.get<double>())) {
      EXPECT_EQ(Json::parse(c.value.dump()), c.value);
    }
  }
  // The argument is the indent per level, here one space. Every element gets its own line, but an
  // empty object stays "{}".
  EXPECT_EQ(Json({{"a", {1, 2}}, {"b", Json::object()}}).dump(1),
            "{\n \"a\": [\n  1,\n  2\n ],\n \"b\": {}\n}");
}

TEST(JsonTest, AFaultInTheTextIsNamedWithItsLineAndColumn) {
  struct Case {
    std::string text;
    const char* error;
  };
  // Lines and columns count from 1. In the first case the third line has two spaces, "b" in
  // columns 3 to 5 and a space, so the 2 found instead of ':' is at column 7. A bad escape is
  // placed at the character after the backslash, a number out of range at its first digit. The two
  // long integers lie one past the unsigned and signed 64-bit limits and are refused, not rounded
  // to a double.
  const Case cases[] = {
      {"{\n  \"a\": 1,\n  \"b\" 2\n}", "malformed JSON (at line 3, column 7: expected ':'"},
      {"[1, 2,]", "at line 1, column 7: expected a value, got ']'"},
      {"{\"a\": 1} x", "at line 1, column 10: expected the end of the text"},
      {"  ", "the text is empty"},
      {"[\"a\tb\"]", "control characters must be escaped"},
      {"[\"\\q\"]", "at line 1, column 4: expected an escape"},
      {"[\"\xff\"]", "at line 1, column 3: text that is not UTF-8"},
      {"[\"open", "expected the closing '\"' of a string"},
      {"[01]", "expected ',' or ']', got '1'"},
      {"\n\n  [1e400]", "a number is out of range (at line 3, column 4"},
      {"[18446744073709551616]", "a number is out of range"},
      {"[-9223372036854775809]", "a number is out of range"},
      {"[[[[1]]]]", "nested deeper than 3 levels (at line 1, column 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonDocument doc;
    std::string error;
    EXPECT_FALSE(doc.parse(c.text, 3, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // A failed parse leaves a null root, not the part read before the fault.
    EXPECT_TRUE(doc.root().is_null());
    EXPECT_THROW(Json::parse(c.text, 3), JsonError);
  }
  // The edges that are still fine.
  for (const char* text : {"[[[1]]]", "[[{\"a\": 1}]]",
                           "[9223372036854775807, 18446744073709551615, -9223372036854775808]"}) {
    JsonDocument doc;
    std::string error;
    // Arrays and objects count alike towards the depth, and the number inside adds no level, so
    // [[{"a": 1}]] is exactly 3 deep. The integers are the 64-bit limits themselves.
    EXPECT_TRUE(doc.parse(text, 3, error)) << text << ": " << error;
  }
}

TEST(JsonTest, ADocumentReadsAsTheSameValueParsedIntoJson) {
  const std::string text = R"({"name": "Car", "n": -3, "big": 18446744073709551615, "f": 2.5,
    "on": true, "none": null, "list": [1, [2, {"x": "y"}], []], "obj": {}, "name": "Truck"})";
  JsonDocument doc;
  std::string error;
  ASSERT_TRUE(doc.parse(text, 16, error)) << error;
  const JsonView root = doc.root();
  const Json owned = Json::parse(text);
  EXPECT_EQ(root.to_json(), owned);

  // A key given twice: the last counts, in lookups and in the owned copy;
  // iteration gives both, in file order.
  EXPECT_EQ(root["name"].get<std::string>(), "Truck");
  EXPECT_EQ(owned["name"], "Truck");
  EXPECT_EQ(owned.size(), 8u);
  // The text has nine members but eight distinct keys. The view counts members as written, the
  // owned object counts keys.
  EXPECT_EQ(root.size(), 9u);
  std::string keys;
  for (auto it = root.begin(); it != root.end(); ++it) keys += std::string(it.key()) + " ";
  EXPECT_EQ(keys, "name n big f on none list obj name ");

  // Views of a document and of an owned value answer alike.
  for (const JsonView v : {root, JsonView(owned)}) {
    EXPECT_TRUE(v.is_object());
    EXPECT_EQ(v["n"].get<int>(), -3);
    EXPECT_TRUE(v["n"].is_number_integer());
    // This value is above the signed 64-bit maximum, so it must be kept as unsigned to come back
    // exact.
    EXPECT_TRUE(v["big"].is_number_unsigned());
    EXPECT_EQ(v["big"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_DOUBLE_EQ(v["f"].get<double>(), 2.5);
    EXPECT_TRUE(v["on"].get<bool>());
    EXPECT_TRUE(v["none"].is_null());
    EXPECT_EQ(v["list"].size(), 3u);
    EXPECT_EQ(v["list"][1][1]["x"].get<std::string>(), "y");
    EXPECT_TRUE(v["list"][2].is_array());
    EXPECT_TRUE(v["list"][2].empty());
    // An index past the end or a missing key reads as null instead of throwing, so optional values
    // can be looked up without a check first.
    EXPECT_TRUE(v["list"][7].is_null());
    EXPECT_TRUE(v["missing"].is_null());
    EXPECT_FALSE(v.contains("missing"));
    EXPECT_EQ(v.find("missing"), v.end());
    EXPECT_TRUE(v["obj"].empty());
    EXPECT_EQ(v["list"][1].dump(), R"([2,{"x":"y"}])");
    // get() does not convert between numbers and text; asking for the wrong kind throws.
    EXPECT_THROW(v["f"].get<std::string>(), JsonError);
    EXPECT_THROW(v["name"].get<double>(), JsonError);
  }
}

TEST(JsonTest, AFilesTextParsesWithOrWithoutRoomPastItsEnd) {
  // Readers leave room past the end of a file's text; the parser then reads
  // it where it lies. A text without that room is parsed all the same.
  std::string roomy = R"({"objects": [{"name": "A"}]})";
  // reserve() raises the capacity and leaves the size alone, so the extra room is not part of the
  // text.
  roomy.reserve(roomy.size() + kJsonPadding);
  // Building from the characters leaves behind the capacity reserved above; a plain reserve on
  // this string would defeat the comparison.
  const std::string tight(roomy.begin(), roomy.end());
  // as_const makes both pointers const std::string*. With mixed types the braced list would not
  // compile.
  for (const std::string* text : {&std::as_const(roomy), &tight}) {
    const JsonDocument doc = parse_json_document(*text, "Scene.json", 8);
    EXPECT_EQ(doc.root()["objects"][0]["name"].get<std::string>(), "A");
  }
  // The whole message is compared, which EXPECT_THROW cannot do, so ADD_FAILURE catches the case
  // where nothing is thrown. The text is 13 characters long, so its end is reported at column 14.
  try {
    parse_json_document("{\"objects\": [", "Scene.json", 8);
    ADD_FAILURE() << "accepted";
  } catch (const LoadError& e) {
    EXPECT_STREQ(e.what(),
                 "Scene.json: malformed JSON (at line 1, column 14: expected a value, "
                 "got the end of the text)");
  }
}

}  // namespace
}  // namespace engine
