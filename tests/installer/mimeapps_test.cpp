/*
 * Checks the text edits on a mimeapps list: putting an application first in a type's line of the
 * [Default Applications] group, reading that line's value or applications, and writing a former
 * value back. Each edit touches only that line, or adds it or its group, so the rest of the file
 * stays byte for byte. The round-trip test shows that installing and then restoring the value read
 * before gives the original text.
 */
#include "installer/mimeapps.h"

#include <gtest/gtest.h>

namespace ostrelink {
namespace {

TEST(MimeApps, SettingADefaultKeepsEveryOtherLine) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // Only the first matching line changes. Its application list is rejoined with ";" and no spaces,
  // but the text up to and including "=" is kept. A missing group is added after one blank line,
  // and a new line goes after the group's last non-blank line. The added line always ends in "\n",
  // even in a file using "\r\n".
  const Case cases[] = {
      {"empty file", "", "[Default Applications]\nt/x=z.desktop\n"},
      {"no default group", "# mine\n[Added Associations]\nt/x=a.desktop;\n",
       "# mine\n[Added Associations]\nt/x=a.desktop;\n\n[Default Applications]\nt/x=z.desktop\n"},
      {"type listed: put first in its line, the others after it, other groups untouched",
       "[Added Associations]\nt/x=a.desktop;\n\n[Default Applications]\nt/y=y.desktop\n"
       "t/x = old.desktop; other.desktop;\nt/x=second.desktop\n",
       "[Added Associations]\nt/x=a.desktop;\n\n[Default Applications]\nt/y=y.desktop\n"
       "t/x = z.desktop;old.desktop;other.desktop;\nt/x=second.desktop\n"},
      {"already first: only the duplicate goes",
       "[Default Applications]\nt/x=old.desktop;z.desktop\n",
       "[Default Applications]\nt/x=z.desktop;old.desktop\n"},
      {"type missing: added at the end of the group, before its blank lines",
       "[Default Applications]\nt/y=y.desktop\n\n\n[Removed Associations]\nt/x=r.desktop;\n",
       "[Default Applications]\nt/y=y.desktop\nt/x=z.desktop\n\n\n[Removed Associations]\n"
       "t/x=r.desktop;\n"},
      {"carriage returns and a missing last line feed",
       "[Default Applications]\r\nt/y=y.desktop\r\n# note",
       "[Default Applications]\r\nt/y=y.desktop\r\n# note\nt/x=z.desktop\n"},
      {"a longer type with the same start is another type",
       "[Default Applications]\nt/xy=y.desktop\n",
       "[Default Applications]\nt/xy=y.desktop\nt/x=z.desktop\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithDefault(c.before, "t/x", "z.desktop"), c.after) << c.name;
  }
}

// What the installation makes of a list and what the removal makes of that again: every file
// comes back byte for byte, a line of several applications whole.
TEST(MimeApps, TakingTheApplicationOutGivesTheLineBackAsItWas) {
  struct Case {
    const char* name;
    std::string before;
    std::string set;
  };
  const Case cases[] = {
      {"no file", "", "[Default Applications]\nt/x=z.desktop\n"},
      {"comments and other groups, no default group",
       "# mine\n[Added Associations]\nt/x=a.desktop;\n",
       "# mine\n[Added Associations]\nt/x=a.desktop;\n\n[Default Applications]\nt/x=z.desktop\n"},
      {"two applications in order",
       "[Default Applications]\nt/x=v.desktop;e.desktop;\n[X-Mine]\nk=v\n",
       "[Default Applications]\nt/x=z.desktop;v.desktop;e.desktop;\n[X-Mine]\nk=v\n"},
      {"blanks and carriage returns", "[Default Applications]\r\nt/x = v.desktop ; e.desktop\r\n",
       "[Default Applications]\r\nt/x = z.desktop;v.desktop;e.desktop\r\n"},
      {"no line in a group with others", "[Default Applications]\nt/y=y.desktop\n\n[X-Mine]\n",
       "[Default Applications]\nt/y=y.desktop\nt/x=z.desktop\n\n[X-Mine]\n"},
  };
  for (const Case& c : cases) {
    // DefaultValue reads the value before the edit; it is empty when the file has no such line.
    const std::optional<std::string> former = DefaultValue(c.before, "t/x");
    const std::string set = WithDefault(c.before, "t/x", "z.desktop");
    EXPECT_EQ(set, c.set) << c.name;
    const std::optional<std::string> now = DefaultValue(set, "t/x");
    ASSERT_TRUE(now) << c.name;
    // The edited line must hold exactly what ValueWithFirst makes of the former value, so both
    // build the same list.
    EXPECT_EQ(*now, ValueWithFirst(former, "z.desktop")) << c.name;
    // The former value is written back verbatim, spaces included. An empty one removes the line,
    // and also the group and the blank line before it when nothing else was in it, so "" comes
    // back as "".
    EXPECT_EQ(WithDefaultValue(set, "t/x", former), c.before) << c.name;
  }
  // Removing the only application leaves nothing, and a value without it is returned as it was,
  // spacing included.
  EXPECT_EQ(ValueWithout("z.desktop;", "z.desktop"), std::nullopt);
  EXPECT_EQ(ValueWithout("a.desktop;z.desktop;b.desktop;", "z.desktop"), "a.desktop;b.desktop;");
  EXPECT_EQ(ValueWithout("a.desktop ; b.desktop", "z.desktop"), "a.desktop ; b.desktop");
  // A default group the user keeps with other lines stays when the line goes.
  EXPECT_EQ(WithDefaultValue("[Default Applications]\nt/x=z\nt/y=y\n", "t/x", std::nullopt),
            "[Default Applications]\nt/y=y\n");
}

TEST(MimeApps, ListsTheApplicationsOfTheFirstDefaultLine) {
  const std::string text =
      "[Added Associations]\nt/x=added.desktop;\n"
      "[Default Applications]\nt/x = a.desktop; b.desktop;;\nt/x=later.desktop\n";
  // Only the first t/x line of the default group counts; entries are trimmed, empty ones between
  // ";;" are dropped, and other groups are ignored.
  EXPECT_EQ(ListedDefaults(text, "t/x"), (std::vector<std::string>{"a.desktop", "b.desktop"}));
  EXPECT_TRUE(ListedDefaults(text, "t/y").empty());
  EXPECT_TRUE(ListedDefaults("[Added Associations]\nt/x=a.desktop\n", "t/x").empty());
}

}  // namespace
}  // namespace ostrelink
