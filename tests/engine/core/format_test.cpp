/*
 * Checks the filling of numbered {index,width:format} items in a template. Two tables run through
 * formatCompositeList: good templates are compared with the wanted text, bad ones must come back
 * as they were and leave a line in the log. The remaining tests use the variadic formatComposite
 * for the log-once rule and for the argument types it takes.
 */
#include "engine/core/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/log.h"

namespace eng {
namespace {

// want stays null in the table of bad templates, where the expected result is templ itself.
struct Case {
  const char* templ;
  std::vector<FormatArg> args;
  const char* want;
};

TEST(Format, GoodTemplates) {
  // A positive width pads on the left, a negative one on the right, and longer text is not cut.
  // -0.04 at one decimal loses its minus sign along with its digits. INT64_MIN is there because
  // its magnitude does not fit in int64_t, so simply negating it would overflow.
  const Case cases[] = {
      {"{0}", {5}, "5"},
      {"第{0}关", {12}, "第12关"},
      {"{1}{0}{1}", {"a", "b"}, "bab"},
      {"{0:D2}:{1:D2}:{2:D2}", {1, 2, 3}, "01:02:03"},
      {"{0:D2}:{1:D2}:{2:D2}", {100, 0, 59}, "100:00:59"},  // hours take more digits
      {"{0:D2}", {-5}, "-05"},
      {"{0:d3}", {42}, "042"},
      {"{0:D0}", {7}, "7"},
      {"{0:D2}", {INT64_MIN}, "-9223372036854775808"},
      {"{0:F1}", {2.25}, "2.3"},  // an exact half rounds away from zero
      {"{0:F1}", {2.35}, "2.4"},
      {"{0:F2}", {0.125}, "0.13"},
      {"{0:F0}", {-2.5}, "-3"},
      {"{0:F0}", {0.5}, "1"},
      {"{0:F1}", {9.96}, "10.0"},
      {"{0:F1}", {-0.04}, "0.0"},
      {"{0:F2}", {1e-7}, "0.00"},
      {"{0:F}", {3}, "3.00"},
      {"{0:F1}", {2.5f}, "2.5"},
      {"{0:N0}", {1234567}, "1,234,567"},
      {"{0:N2}", {1234.5}, "1,234.50"},
      {"{0:N0}", {-1234}, "-1,234"},
      {"{0:N0}", {999.5}, "1,000"},
      {"{0:N0}", {100}, "100"},
      {"{0:N0}", {INT64_MAX}, "9,223,372,036,854,775,807"},
      {"{0}", {1.5}, "1.5"},
      {"{0}", {2.0}, "2"},
      {"{0}", {"文字"}, "文字"},
      {"{0:D2}", {"abc"}, "abc"},  // strings ignore the format
      {"{0}", {true}, "True"},
      {"[{0,4}]", {"中"}, "[   中]"},  // width counts characters, not bytes
      {"[{0,-3}]", {7}, "[7  ]"},
      {"[{0,2}]", {12345}, "[12345]"},
      {"[{0,5:D3}]", {7}, "[  007]"},
      {"{{{0}}}", {1}, "{1}"},
      {"{{0}}", {}, "{0}"},
      {"no items", {}, "no items"},
      {"", {}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatCompositeList(c.templ, c.args), c.want) << c.templ;
  }
}

TEST(Format, BadTemplatesComeBackUnchangedAndAreLogged) {
  const Case cases[] = {
      {"{0", {1}, nullptr},       {"abc {0:D2", {1}, nullptr}, {"{1}", {1}, nullptr},
      {"{0}", {}, nullptr},       {"{}", {1}, nullptr},        {"{a}", {1}, nullptr},
      {"{ 0}", {1}, nullptr},     {"a}b", {}, nullptr},        {"{0}}", {1}, nullptr},
      {"{0:D2}", {1.5}, nullptr}, {"{0:Q}", {1}, nullptr},     {"{0:F123}", {1.0}, nullptr},
      {"{0,}", {1}, nullptr},     {"{0:F1{}", {1}, nullptr},   {"{99999999999}", {1}, nullptr},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so a match can only come from this template's own call.
    LogCapture log;
    EXPECT_EQ(formatCompositeList(c.templ, c.args), c.templ);
    EXPECT_TRUE(log.contains(c.templ)) << c.templ;
  }
}

TEST(Format, ABadTemplateIsLoggedOnlyOnce) {
  LogCapture log;
  // The template is bad because item 1 has no argument: only 5 is passed.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(formatComposite("{0:D2}:{1:D2}", 5), "{0:D2}:{1:D2}");
  EXPECT_EQ(log.lines(), 1);
}

TEST(Format, VariadicFormOfEveryArgumentKind) {
  std::string s = "s";
  EXPECT_EQ(formatComposite("{0}|{1}|{2}|{3}|{4}", 1, int64_t{2}, 3u, s, std::string_view("v")),
            "1|2|3|s|v");
  EXPECT_EQ(formatComposite("{0:D2}", short{4}), "04");
  // A char prints as its letter, not as its number.
  EXPECT_EQ(formatComposite("{0}{1}", 'x', 2.5f), "x2.5");
  // Without arguments the template is still processed, so doubled braces become single ones.
  EXPECT_EQ(formatComposite("plain {{x}}"), "plain {x}");
}

}  // namespace
}  // namespace eng
