// Texts in the program's files: valid UTF-8 is read as it stands, anything else as the Windows
// code page; a text goes back into a file's encoding or is refused, never changed.
#include "platform/textcodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::TextEncoding;

TEST(TextCodec, DecodesWhatIsNoUtf8AsTheWindowsCodePage) {
  const struct {
    const char* what;
    std::string bytes;
    std::string text;
    TextEncoding encoding;
  } cases[] = {
      {"ASCII", "Sprung 3", "Sprung 3", TextEncoding::kUtf8},
      {"UTF-8",
       "Kn\xc3\xb6"
       "chel \xe2\x80\x93 links",
       "Kn\xc3\xb6"
       "chel \xe2\x80\x93 links",
       TextEncoding::kUtf8},
      {"four-byte UTF-8", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", TextEncoding::kUtf8},
      {"cp1252 letters", "Jos\xe9 \x96 Weitsprung gro\xdf",
       "Jos\xc3\xa9 \xe2\x80\x93 Weitsprung gro\xc3\x9f", TextEncoding::kCp1252},
      {"cp1252 euro and quotes", "\x80\x93x\x94", "\xe2\x82\xac\xe2\x80\x9cx\xe2\x80\x9d",
       TextEncoding::kCp1252},
      {"unassigned cp1252 byte", "a\x81", "a\xc2\x81", TextEncoding::kCp1252},
      {"UTF-8 cut short", "gr\xc3", "gr\xc3\x83", TextEncoding::kCp1252},
      {"overlong slash", "\xc0\xaf", "\xc3\x80\xc2\xaf", TextEncoding::kCp1252},
      {"surrogate", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac", TextEncoding::kCp1252},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac",
       TextEncoding::kCp1252},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::EncodingOf(c.bytes), c.encoding);
    EXPECT_EQ(platform::DecodeText(c.bytes), c.text);
    // What was read goes back to the same bytes in the encoding it was read in.
    EXPECT_EQ(platform::EncodeText(c.text, c.encoding), c.bytes);
  }
}

TEST(TextCodec, EveryWindowsByteComesBackAsItself) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string text = platform::DecodeText(byte);
    EXPECT_TRUE(platform::IsValidUtf8(text)) << b;
    EXPECT_EQ(platform::EncodeText(text, TextEncoding::kCp1252), byte) << b;
  }
}

TEST(TextCodec, ATextTheCodePageCannotHoldIsRefused) {
  EXPECT_FALSE(platform::EncodeText("Zhang \xe5\xbc\xa0", TextEncoding::kCp1252));
  EXPECT_FALSE(platform::EncodeText("broken \xc3", TextEncoding::kCp1252));
  EXPECT_EQ(platform::EncodeText("Zhang \xe5\xbc\xa0", TextEncoding::kUtf8), "Zhang \xe5\xbc\xa0");
}

TEST(TextCodec, LetterCaseBeyondAscii) {
  EXPECT_TRUE(platform::EqualIgnoringCase("W\xc3\x9cRFEL.CMO", "w\xc3\xbcrfel.cmo"));
  EXPECT_TRUE(platform::EqualIgnoringCase("\xc3\x89LAN", "\xc3\xa9lan"));
  EXPECT_FALSE(platform::EqualIgnoringCase("wurfel", "w\xc3\xbcrfel"));
  EXPECT_FALSE(platform::EqualIgnoringCase("a.avi", "a.avi "));
}

// A UTF-8 text given in pieces that split its characters is checked as the whole text is.
TEST(TextCodec, Utf8CheckedPieceByPieceAsWhole) {
  const std::string texts[] = {
      "Kn\xc3\xb6"
      "chel \xe2\x80\x93 \xf0\x9f\x98\x80",
      "Kn\xf6"
      "chel",
      "ab\xc3",
      "\xe2\x80"
      "a",
      "\xed\xa0\x80",
      ""};
  for (const std::string& text : texts) {
    for (std::size_t piece = 1; piece <= 3; ++piece) {
      SCOPED_TRACE(text + " in pieces of " + std::to_string(piece));
      platform::Utf8Check check;
      for (std::size_t at = 0; at < text.size(); at += piece) check.Add(text.substr(at, piece));
      EXPECT_EQ(check.Valid(), platform::IsValidUtf8(text));
    }
  }
}

TEST(TextCodec, CutsOnlyWhereACharacterEnds) {
  const std::string text = "a\xc3\xa4\xe2\x80\x93";  // a, ä (2 bytes), – (3 bytes)
  const std::string cuts[] = {"", "a", "a", "a\xc3\xa4", "a\xc3\xa4", "a\xc3\xa4", text, text};
  for (std::size_t n = 0; n < 8; ++n) EXPECT_EQ(platform::CutAtCharacter(text, n), cuts[n]) << n;
}

}  // namespace
