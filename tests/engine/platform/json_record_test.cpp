/*
 * Reads JSON into plain structs and writes them back, guided by the list of key and member pairs
 * each struct supplies through jsonFields(). The tests pin down a tolerant reader: an absent or
 * unknown key is no error, a value of the wrong type keeps the default and adds one report, and
 * only input that is not a JSON object makes the read fail. The structs therefore carry
 * distinctive defaults, and most checks compare whole records so that an unintended change to any
 * field shows. Writing follows the listed order and must read back to an equal record.
 */
#include "engine/platform/json_record.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

// Serves as a nested record and as a list element. The default city is not empty, so a key that
// was absent can be told from one that was read as empty text.
struct IpInfo {
  std::string ip;
  std::string city_id;
  std::string city = "?";
  bool operator==(const IpInfo&) const = default;
  // Pairs each JSON key with a member pointer. The order given here is also the order of the keys
  // in written text.
  static constexpr auto jsonFields() {
    return std::tuple{std::pair{"ip", &IpInfo::ip}, std::pair{"city_id", &IpInfo::city_id},
                      std::pair{"city", &IpInfo::city}};
  }
};

// Holds one field for each kind of value the tests cover: integers of two widths, float and
// double, bool, lists, an optional, a nested record and a list of records.
struct Config {
  int is_interstitial_open = 0;
  int is_rewardvideo_open = 1;
  float interstitial_time_interval = 15;
  int64_t install_ms = 0;
  double ratio = 0.5;
  bool flag = false;
  std::vector<int> levelOrder;
  std::vector<std::string> shimingCity{"110000"};
  std::optional<std::string> ipAddress;
  IpInfo data;
  std::vector<IpInfo> history;
  bool operator==(const Config&) const = default;
  // A member that is missing from this list would be neither read nor written, and the equality
  // operator would then reveal it in the round-trip test.
  static constexpr auto jsonFields() {
    return std::tuple{std::pair{"is_interstitial_open", &Config::is_interstitial_open},
                      std::pair{"is_rewardvideo_open", &Config::is_rewardvideo_open},
                      std::pair{"interstitial_time_interval", &Config::interstitial_time_interval},
                      std::pair{"install_ms", &Config::install_ms},
                      std::pair{"ratio", &Config::ratio},
                      std::pair{"flag", &Config::flag},
                      std::pair{"levelOrder", &Config::levelOrder},
                      std::pair{"shimingCity", &Config::shimingCity},
                      std::pair{"ipAddress", &Config::ipAddress},
                      std::pair{"data", &Config::data},
                      std::pair{"history", &Config::history}};
  }
};

TEST(JsonRecord, ReadsFieldsByName) {
  Config c;
  std::vector<std::string> errors;
  // The keys are out of declaration order, and "unknown" and the nested "extra" match no field:
  // neither may cause an error.
  ASSERT_TRUE(readRecord(R"( { "levelOrder" : [3, 1, 2], "unknown": {"x": 1},
      "is_interstitial_open": 1, "install_ms": 1700000000123, "ratio": 2,
      "interstitial_time_interval": 7.5, "flag": true, "ipAddress": "1.2.3.4",
      "data": {"city_id": "110000", "extra": 0},
      "history": [{"ip": "a"}, {"ip": "b", "city": "c"}] } )",
                         c, &errors));
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_EQ(c.is_interstitial_open, 1);
  EXPECT_EQ(c.is_rewardvideo_open, 1);  // absent: default kept
  EXPECT_FLOAT_EQ(c.interstitial_time_interval, 7.5f);
  // This value needs more than 32 bits, so it would not survive a pass through int.
  EXPECT_EQ(c.install_ms, 1700000000123);
  EXPECT_DOUBLE_EQ(c.ratio, 2.0);  // an integer reads as a number
  EXPECT_TRUE(c.flag);
  EXPECT_EQ(c.levelOrder, (std::vector<int>{3, 1, 2}));
  // An absent list keeps its default elements and is not emptied.
  EXPECT_EQ(c.shimingCity, std::vector<std::string>{"110000"});
  EXPECT_EQ(c.ipAddress, "1.2.3.4");
  EXPECT_EQ(c.data, (IpInfo{"", "110000", "?"}));  // nested absent keys keep defaults too
  EXPECT_EQ(c.history, (std::vector<IpInfo>{{"a", "", "?"}, {"b", "", "c"}}));
}

TEST(JsonRecord, WrongTypesKeepTheDefaultAndAreReported) {
  struct Case {
    const char* json;
    const char* errorHas;
  } cases[] = {
      {R"({"is_interstitial_open": "1"})", R"(field "is_interstitial_open": expected an integer)"},
      {R"({"is_interstitial_open": 2.5})", "found a number 2.5"},
      {R"({"is_interstitial_open": 3000000000})", "3000000000"},
      {R"({"is_interstitial_open": null})", "found null"},
      {R"({"flag": 1})", R"(field "flag": expected true or false)"},
      {R"({"ratio": "0.5"})", R"(field "ratio")"},
      {R"({"levelOrder": [1, "x", 3]})", R"(field "levelOrder[1]")"},
      {R"({"levelOrder": {"0": 1}})", "expected an array"},
      {R"({"shimingCity": "110000"})", R"(field "shimingCity")"},
      {R"({"ipAddress": 5})", R"(field "ipAddress": expected a string)"},
      {R"({"data": {"city_id": 110000}})", R"(field "data.city_id")"},
      {R"({"data": []})", R"(field "data": expected an object)"},
  };
  // Every case has a single wrong value, so the record must still equal a fresh one. 3000000000 is
  // an integer but exceeds the int maximum of 2147483647, and [1, "x", 3] discards the whole list
  // rather than keeping 1 and 3. The call still returns true, as the input itself is an object.
  for (const auto& c : cases) {
    Config rec;
    std::vector<std::string> errors;
    ASSERT_TRUE(readRecord(c.json, rec, &errors)) << c.json;
    EXPECT_EQ(rec, Config{}) << c.json;
    ASSERT_EQ(errors.size(), 1u) << c.json;
    EXPECT_NE(errors[0].find(c.errorHas), std::string::npos) << errors[0];
  }
}

TEST(JsonRecord, AWrongFieldInsideAListedRecordKeepsOnlyThatFieldsDefault) {
  Config c;
  std::vector<std::string> errors;
  ASSERT_TRUE(readRecord(R"({"history": [{"ip": 1, "city": "x"}]})", c, &errors));
  // Unlike a list of plain numbers, a list of records survives a bad value inside an element:
  // "city" is read, and only "ip" falls back.
  EXPECT_EQ(c.history, (std::vector<IpInfo>{{"", "", "x"}}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(R"(field "history[0].ip")"), std::string::npos) << errors[0];
}

TEST(JsonRecord, OtherFieldsStillReadBesideAWrongOne) {
  Config c;
  std::vector<std::string> errors;
  ASSERT_TRUE(readRecord(R"({"is_interstitial_open": "x", "is_rewardvideo_open": 0,
                             "is_banner": 1, "ipAddress": null, "install_ms": 3.0})",
                         c, &errors));
  EXPECT_EQ(c.is_interstitial_open, 0);
  EXPECT_EQ(c.is_rewardvideo_open, 0);
  // Null is a proper value for an optional and means empty, so it adds no error, whereas null for
  // a plain integer is reported. The one error here comes from "is_interstitial_open".
  EXPECT_EQ(c.ipAddress, std::nullopt);
  EXPECT_EQ(c.install_ms, 3);  // a whole number written with a fraction part
  EXPECT_EQ(errors.size(), 1u);
}

TEST(JsonRecord, InputThatIsNoObjectLeavesTheRecordAlone) {
  for (const char* text : {"", "not json", "[1, 2]", "\"text\"", "{\"a\": ", "null"}) {
    Config c;
    // Set away from its default of 0, so that a reader which reset the record before failing would
    // be noticed.
    c.is_interstitial_open = 9;
    std::vector<std::string> errors;
    EXPECT_FALSE(readRecord(text, c, &errors)) << text;
    EXPECT_EQ(c.is_interstitial_open, 9);
    EXPECT_EQ(errors.size(), 1u) << text;
  }
  Config c;
  // Values that are already parsed are accepted as well as text, in both the sorted and the
  // ordered JSON type, and the error list may be omitted. An empty object is valid and changes
  // nothing.
  EXPECT_TRUE(readRecord(nlohmann::json::object(), c));
  EXPECT_TRUE(readRecord(std::string("{}"), c));
  EXPECT_FALSE(readRecord(nlohmann::ordered_json::array(), c));
}

struct Gateway {
  std::string appKey;
  std::string appSecret;
  static constexpr auto jsonFields() {
    return std::tuple{std::pair{"appKey", &Gateway::appKey},
                      std::pair{"appSecret", &Gateway::appSecret}};
  }
};

TEST(JsonRecord, ReportsHideValuesOfSecretFields) {
  Gateway g;
  std::vector<std::string> errors;
  // Both values have the wrong type, so both are reported, and a report normally quotes what it
  // found. For these field names it must leave the value out, even when it is nested in an array,
  // while still naming the field.
  ASSERT_TRUE(readRecord(R"({"appKey": 123456789, "appSecret": [987654321]})", g, &errors));
  ASSERT_EQ(errors.size(), 2u);
  for (const auto& e : errors) {
    EXPECT_EQ(e.find("123456789"), std::string::npos) << e;
    EXPECT_EQ(e.find("987654321"), std::string::npos) << e;
  }
  EXPECT_NE(errors[1].find("appSecret"), std::string::npos);
}

TEST(JsonRecord, WritesFieldsInListedOrder) {
  Config c;
  // A float widened to double would print as 0.10000000149..., so the writer has to use the
  // shortest text that gives the same float.
  c.interstitial_time_interval = 0.1f;
  c.levelOrder = {5, 4};
  c.history = {{"h", "1", "c"}};
  // Defaults are written too, and the empty optional becomes null rather than being left out.
  EXPECT_EQ(
      writeRecordText(c),
      R"({"is_interstitial_open":0,"is_rewardvideo_open":1,"interstitial_time_interval":0.1,)"
      R"("install_ms":0,"ratio":0.5,"flag":false,"levelOrder":[5,4],"shimingCity":["110000"],)"
      R"("ipAddress":null,"data":{"ip":"","city_id":"","city":"?"},)"
      R"("history":[{"ip":"h","city_id":"1","city":"c"}]})");
  Config back;
  ASSERT_TRUE(readRecord(writeRecord(c), back));
  EXPECT_EQ(back, c);
}

TEST(JsonRecord, WritingBadUtf8DoesNotThrow) {
  // The bytes 0xff and 0xfe never occur in UTF-8, and the JSON library's default dump throws on
  // such text, so the writer has to choose a different error handling.
  IpInfo info{"\xff\xfe", "", ""};
  std::string text;
  EXPECT_NO_THROW(text = writeRecordText(info));
  EXPECT_EQ(text.find("\xff"), std::string::npos);
}

}  // namespace

namespace legacy {
// A type described from outside, through a free function.
struct Point {
  int x = 0;
  int y = 0;
};
// For a type that cannot be given a member function. The std::type_identity argument carries the
// type without needing an object, and argument-dependent lookup finds the function because it
// lives in the namespace of Point.
constexpr auto jsonFields(std::type_identity<Point>) {
  return std::tuple{std::pair{"x", &Point::x}, std::pair{"y", &Point::y}};
}
}  // namespace legacy

namespace {
TEST(JsonRecord, FreeFunctionDescription) {
  legacy::Point p;
  // Only "y" is given, so x keeps 0, just as with a member description.
  ASSERT_TRUE(readRecord(R"({"y": 4})", p));
  EXPECT_EQ(p.y, 4);
  EXPECT_EQ(writeRecordText(p), R"({"x":0,"y":4})");
}
}  // namespace

}  // namespace eng
