#include "platform/linereader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "platform/message_service.h"

namespace {

using platform::LineReader;
constexpr std::size_t kBlock = LineReader::kBufferSize;

std::vector<std::string> Lines(LineReader& in, std::size_t maxKept = std::string::npos) {
  std::vector<std::string> lines;
  for (std::string line; in.ReadLine(line, maxKept);) lines.push_back(line);
  return lines;
}

// The same text read from a file and from memory gives the same lines, whatever the line ends,
// and wherever the blocks of the file break the lines.
TEST(LineReader, ReadsLinesEndingInLfOrCrLfFromFileAndMemory) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text;
    std::size_t maxKept;
    V lines;
  };
  const std::string longLine(kBlock + 10, 'a');
  const Case cases[] = {
      {"a\r\nb\nc", std::string::npos, {"a", "b", "c"}},
      {"a\n\nb\r\n", std::string::npos, {"a", "", "b"}},
      {"", std::string::npos, {}},
      {"x\r", std::string::npos, {"x"}},
      {"a\rb\n", std::string::npos, {"a\rb"}},  // a lone CR stays in the line
      {"abcdef\r\nxy\n", 3, {"abc", "xy"}},     // a long line cut, the rest passed over
      {"abc\r\n", 4, {"abc"}},
      {"ab\rcd\n", 3, {"ab\r"}},  // the cut leaves a CR that ended no line
      {std::string(kBlock - 1, 'b') + "\r\nz\n",
       std::string::npos,
       {std::string(kBlock - 1, 'b'), "z"}},  // CR at the block's end, LF in the next
      {longLine + "\n" + longLine, std::string::npos, {longLine, longLine}},
      {longLine + "\nq", 5, {"aaaaa", "q"}},
  };
  testutil::TempDir dir("linereader");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20) + " cut at " + std::to_string(c.maxKept));
    LineReader file(dir.Write("t.txt", c.text));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(Lines(file, c.maxKept), c.lines);
    EXPECT_EQ(file.Position(), c.text.size());
    EXPECT_FALSE(file.Failed());
    LineReader memory = LineReader::FromText(c.text);
    EXPECT_EQ(Lines(memory, c.maxKept), c.lines);
  }
}

// Line ends are counted as the reader passes them, across blocks, and start again on rewind.
TEST(LineReader, CountsLineEndsAndPositionAcrossBlocksAndAfterRewind) {
  testutil::TempDir dir("linereader");
  std::string text;
  for (int i = 0; i < 30000; ++i) text += std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  ASSERT_GT(text.size(), 2 * kBlock);
  LineReader in(dir.Write("count.txt", text));
  EXPECT_EQ(in.Size(), text.size());
  std::uint64_t passed = 0;
  for (int i = 0; i < 30000; ++i) {
    std::string line;
    ASSERT_TRUE(in.ReadLine(line));
    ASSERT_EQ(line, std::to_string(i));
    passed += line.size() + (i % 2 ? 2 : 1);
    if (i % 997 == 0) {
      ASSERT_EQ(in.LineEnds(), static_cast<std::uint64_t>(i + 1));
      ASSERT_EQ(in.Position(), passed);
    }
  }
  EXPECT_EQ(in.LineEnds(), 30000u);
  EXPECT_TRUE(in.AtEnd());
  ASSERT_TRUE(in.Rewind());
  EXPECT_EQ(in.Position(), 0u);
  EXPECT_EQ(in.LineEnds(), 0u);
  EXPECT_EQ(in.Get(), '0');
  EXPECT_EQ(in.Peek(), '\n');
  in.Advance();
  EXPECT_EQ(in.LineEnds(), 1u);
}

// A leading UTF-8 mark is no text: lines, rewinds and counts start behind it, in a file and in
// memory alike, while Position() still counts the file's bytes.
TEST(LineReader, StartsBehindAUtf8Mark) {
  testutil::TempDir dir("linereader");
  using V = std::vector<std::string>;
  const struct {
    std::string text;
    V lines;
  } cases[] = {
      {"\xef\xbb\xbfRESOLUTION: 64x48\r\nb\n", {"RESOLUTION: 64x48", "b"}},
      {"\xef\xbb\xbf\r\n", {""}},
      {"\xef\xbb\xbf", {}},
      {"\xef\xbb", {"\xef\xbb"}},              // no whole mark: text
      {"a\xef\xbb\xbf\n", {"a\xef\xbb\xbf"}},  // only at the start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const bool marked = c.text.rfind("\xef\xbb\xbf", 0) == 0;
    LineReader file(dir.Write("m.txt", c.text));
    LineReader memory = LineReader::FromText(c.text);
    for (LineReader* in : {&file, &memory}) {
      ASSERT_TRUE(in->IsOpen());
      EXPECT_EQ(in->HasUtf8Mark(), marked);
      EXPECT_EQ(Lines(*in), c.lines);
      EXPECT_EQ(in->Position(), c.text.size());
      ASSERT_TRUE(in->Rewind());
      EXPECT_EQ(in->Position(), marked ? 3u : 0u);
      EXPECT_EQ(Lines(*in), c.lines);
    }
  }
}

// A UTF-16 file holds two bytes a character: it is not opened, and the message names it and
// says how to save it.
TEST(LineReader, RefusesUtf16WithAMessageNamingTheFile) {
  testutil::TempDir dir("linereader");
  for (const std::string& text :
       {std::string("\xff\xfeR\0E\0S\0\n\0", 10), std::string("\xfe\xff\0R\0E\0S\0\n", 10)}) {
    platform::RecordingMessageService messages;
    const std::string path = dir.Write("wide.dsc", text);
    LineReader file(path);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.IsUtf16());
    std::string line;
    EXPECT_FALSE(file.ReadLine(line));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find(path), std::string::npos);
    EXPECT_NE(messages.shown[0].text.find("UTF-8"), std::string::npos);
    EXPECT_NE(messages.shown[0].text.find("Windows code page"), std::string::npos);
    LineReader memory = LineReader::FromText(text);
    EXPECT_FALSE(memory.IsOpen());
    EXPECT_FALSE(memory.ReadLine(line));
    EXPECT_EQ(messages.shown.size(), 1u);  // text in memory has no file to name
  }
}

// None of these waits or reads: a named pipe without a writer would otherwise block for ever.
TEST(LineReader, MissingFilesFoldersAndPipesAreNotOpened) {
  testutil::TempDir dir("linereader");
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  for (const std::string& path : {dir.File("missing.txt"), dir.Path().string(), dir.File("pipe")}) {
    LineReader in(path);
    EXPECT_FALSE(in.IsOpen()) << path;
    EXPECT_EQ(in.Peek(), -1);
    std::string line = "old";
    EXPECT_FALSE(in.ReadLine(line));
    EXPECT_FALSE(in.Rewind());
  }
}

}  // namespace
