#include "base/filelookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/dscparser.h"
#include "platform/message_service.h"

namespace fs = std::filesystem;

namespace {

// A description named in other case than either of two files on disk: the parser opens neither,
// and the user is told the name and both files; with one such file it opens that one unasked.
TEST(FileLookup, SeveralFilesOfTheNameAreToldAndNoneIsOpened) {
  const fs::path dir = fs::temp_directory_path() / ("zorvat-lookup-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "RUN.DSC") << "RESOLUTION: 64x48\n";
  std::ofstream(dir / "Run.dsc") << "RESOLUTION: 32x24\n";
  const std::string asked = (dir / "run.dsc").string();
  {
    platform::RecordingMessageService messages;
    EXPECT_EQ(FindFileOrTell(asked), "");
    DSCParser parser(asked);
    EXPECT_FALSE(parser.IsOpen());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].caption, "Several files of this name");
    EXPECT_EQ(messages.shown[0].text,
              "The name " + asked +
                  " fits several files, which differ from it only in letter case, encoding or "
                  "the blanks and dots it ends in:\n" +
                  (dir / "RUN.DSC").string() + "\n" + (dir / "Run.dsc").string() +
                  "\n\nNone of them is opened, as it cannot be told which one is meant. Please "
                  "rename or move the others, or name the file exactly as it is written on the "
                  "disk.");
  }
  fs::remove(dir / "Run.dsc");
  {
    platform::RecordingMessageService messages;
    DSCParser parser(asked);
    ASSERT_TRUE(parser.IsOpen());
    EXPECT_EQ(parser.Path(), (dir / "RUN.DSC").string());
    EXPECT_TRUE(messages.shown.empty());
  }
  fs::remove_all(dir);
}

}  // namespace
