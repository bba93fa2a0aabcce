// Text files as Windows tools write them: a file that begins with the UTF-8 byte-order mark reads
// as the same file without it in every reader, a rewrite keeps the mark (and adds none), and a
// UTF-16 file is refused with a message that names it, nothing read from it.

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/import/daqimport.h"
#include "app/sequencelist.h"
#include "base/filesnapshot.h"
#include "base/profile.h"
#include "base/profile_keys.h"
#include "base/textformat.h"
#include "common/settings_fixture.h"
#include "common/test_document.h"
#include "objects/asciiobj.h"
#include "objects/objects_test_util.h"
#include "objects/subobjseq.h"
#include "platform/files.h"
#include "platform/message_service.h"
#include "sequences/fsdata.h"

namespace {

const std::string kMark = "\xef\xbb\xbf";

struct OneDataFile : DaqFileDialogs {
  explicit OneDataFile(std::string path) : data(std::move(path)) {}
  std::optional<std::string> ChooseDataFile(const std::string&) override { return data; }
  std::optional<std::string> ChooseDescriptionFile(const std::string&) override {
    return std::nullopt;
  }
  std::string data;
};

class TextMarks : public TempSettings {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Bytes(const std::string& name) const {
    std::string bytes;
    platform::ReadWholeFile(Path(name), bytes);
    return bytes;
  }

  // What each reader makes of its file, and every message it showed, as one text.
  std::string Description() {
    FS_Data d;
    const bool read = ReadDSC(d, Path("walk.bld"));
    std::ostringstream out;
    out << read << " " << d.width << "x" << d.height << " " << d.framesPerSecond << " "
        << d.sequenceName;
    return out.str();
  }
  std::string List(const std::string& name) {
    std::string text;
    if (const auto files = ReadSequenceList(FileName(Path(name))))
      for (const FileName& f : *files) text += f.NameExt() + " ";
    if (const auto record = ReadDocumentFileRecord(FileName(Path(name))))
      text += "[" + record->description + "]";
    return text;
  }
  std::string Settings() {
    std::string path;
    g_Profile->GetString(key::kSection, key::kInitialPath, path, 260, "none");
    return std::to_string(g_Profile->GetInt(key::kSection, key::kMarkWidth, 7)) + " " + path;
  }
  std::string Numbers() {
    TextInFile in(Path("numbers.txt"));
    long double a = 0, b = 0;
    in.ReadNumber(a).SkipDelimiter().ReadNumber(b);
    std::ostringstream out;
    out << static_cast<double>(a) << " " << static_cast<double>(b);
    return out.str();
  }
  std::string Points() {
    TestDocument doc;
    FrameSequence* video = doc.AddFrameSequence(new TestVideo(Path("walk.avi"), 640, 480, 50));
    const int filled = ascii::Import(doc, *video, {Path("walk.p01")});
    std::ostringstream out;
    out << filled;
    if (const ResObjectSequence* s = doc.ObjectSequences()->Find(0, seqmask::kAll)) {
      const ObjectBase* first = objdoc::SubsOf(*video).Find(s->number)->ItemAt(1);
      out << " " << s->name << " " << s->color << " " << (first ? first->x : -1.0f);
    }
    return out.str();
  }
  std::string Acquisition() {
    DaqImport import;
    OneDataFile dialogs(Path("force.daq"));
    import.ChooseDataFile(dialogs);
    const double rate = import.ReadDescription(dialogs);
    std::ostringstream out;
    out << rate << " ";
    const int count = import.IsValid() ? import.CountValues() : 0;
    std::vector<float> values(static_cast<std::size_t>(count));
    if (count > 0) values.resize(static_cast<std::size_t>(import.ReadValues(values.data(), count)));
    for (float v : values) out << v << " ";
    out << import.LinesNotTaken().count;
    return out.str();
  }

  std::string Shown(const std::function<std::string()>& read) {
    platform::RecordingMessageService messages;
    std::string text = read();
    for (const auto& m : messages.shown) text += " | " + m.text;
    return text;
  }
};

// Each reader reads its file with the mark as without it, down to its first value and line; so
// does a file of nothing but the mark and an empty line.
TEST_F(TextMarks, EveryReaderReadsAFileWithTheMarkAsWithout) {
  Put("walk.bld", "");
  Put("force.DQS", "DAQ_SPF: 2\r\nDAQ_FORMAT: ASCII\r\nDAQ_POLARITY: BI\r\n");
  Put("force.daq", "12.5\r\n7\r\n");
  Put("walk.n01", "Knie links\r\n10 20 30\r\n");
  Put("walk.p01", "0 10.5 20.25\r\n1 11 21\r\n");
  struct Row {
    const char* what;
    const char* file;
    std::string text;
    std::function<std::string()> read;
    std::string expected;
  };
  const Row rows[] = {
      {"description", "walk.dsc",
       "RESOLUTION: 64x48\r\nFRAMES/S: 25\r\nSEQUENCENAME: Kn\xc3\xb6"
       "chel\r\n",
       [&] { return Description(); },
       "1 64x48 25 Kn\xc3\xb6"
       "chel"},
      {"document file", "walk.rsc",
       "DESCRIPTION: Sprung\r\nSEQUENCES: 1\r\nSEQUENCE_1: walk.avi\r\n",
       [&] { return List("walk.rsc"); }, "walk.avi [Sprung]"},
      {"camera list", "cams.par", "CAMERAS: 2\r\nCAM_1: a.avi\r\nCAM_2: b.avi\r\n",
       [&] { return List("cams.par"); }, "a.avi b.avi "},
      {"settings", "Zorvat-Player.INI", "[Zorvatrack]\r\nMarkWidth=9\r\nInitialPath=/d\r\n",
       [&] { return Settings(); }, "9 /d"},
      {"ASCII number file", "numbers.txt", "12.5;7\r\n", [&] { return Numbers(); }, "12.5 7"},
      {"ASCII point file", "walk.p01", "0 10.5 20.25\r\n1 11 21\r\n", [&] { return Points(); },
       "1 Knie links " + std::to_string(Rgb(10, 20, 30)) + " 10.5"},
      {"ASCII names file", "walk.n01", "Knie links\r\n10 20 30\r\n", [&] { return Points(); },
       "1 Knie links " + std::to_string(Rgb(10, 20, 30)) + " 10.5"},
      {"acquisition description", "force.DQS",
       "DAQ_SPF: 2\r\nDAQ_FORMAT: ASCII\r\nDAQ_POLARITY: BI\r\n", [&] { return Acquisition(); },
       "2 12.5 7 0"},
      {"acquisition data", "force.daq", "12.5\r\n7\r\n", [&] { return Acquisition(); },
       "2 12.5 7 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Put(row.file, row.text);
    EXPECT_EQ(Shown(row.read), row.expected);
    Put(row.file, kMark + row.text);
    EXPECT_EQ(Shown(row.read), row.expected);
    // Nothing but the mark and an empty line: whatever the reader says of an empty line.
    Put(row.file, "\r\n");
    const std::string empty = Shown(row.read);
    Put(row.file, kMark + "\r\n");
    EXPECT_EQ(Shown(row.read), empty);
    Put(row.file, row.text);
  }
}

// A rewrite keeps the mark of the file it read, and a file without one gets none: the document
// file (merged into its own lines) and the settings.
TEST_F(TextMarks, ARewriteKeepsTheMarkAndAddsNone) {
  for (const std::string& mark : {kMark, std::string()}) {
    SCOPED_TRACE(mark.empty() ? "plain" : "marked");
    const std::string text =
        "# by hand\r\nDESCRIPTION: Sprung\r\nSEQUENCES: 1\r\nSEQUENCE_1: a.avi\r\n";
    Put("walk.rsc", mark + text);
    const FileName document(Path("walk.rsc"));
    FileSnapshot onDisk;
    onDisk.Take(document.Path());
    std::optional<DocumentFileRecord> record = ReadDocumentFileRecord(document);
    ASSERT_TRUE(record);
    record->description = "Weitsprung";
    ASSERT_EQ(WriteDocumentFile(document, *record, onDisk), FileSave::kWritten);
    EXPECT_EQ(Bytes("walk.rsc"), mark +
                                     "# by hand\r\nDESCRIPTION: Weitsprung\r\nSEQUENCES: 1\r\n"
                                     "SEQUENCE_1: a.avi\r\n");

    Put("Zorvat-Player.INI", mark + "[Zorvatrack]\r\nMarkWidth=9\r\n");
    ASSERT_TRUE(g_Profile->WriteInt(key::kSection, key::kMarkWidth, 11));
    EXPECT_EQ(Bytes("Zorvat-Player.INI"), mark + "[Zorvatrack]\r\nMarkWidth=11\r\n");
  }
}

// A UTF-16 description and point file: refused with the message that names the file and says
// how to save it; nothing of them is read.
TEST_F(TextMarks, AUtf16DescriptionOrPointFileIsRefusedNamingTheFile) {
  const auto wide = [](const std::string& text) {
    std::string bytes = "\xff\xfe";
    for (char c : text) bytes += std::string{c, '\0'};
    return bytes;
  };
  Put("walk.bld", "");
  Put("walk.n01", "Knie links\r\n10 20 30\r\n");
  const struct {
    const char* file;
    std::function<std::string()> read;
    std::string readAs;  // what was read, from its start
  } rows[] = {
      {"walk.dsc", [&] { return Description(); }, "0 0x0 1 "},
      // No point filed, and the names file's name not taken either.
      {"walk.p01", [&] { return Points(); }, "0 Object 0 "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    Put(row.file, wide(row.file == std::string("walk.dsc") ? "RESOLUTION: 64x48\r\nFRAMES/S: 25\r\n"
                                                           : "0 10.5 20.25\r\n"));
    platform::RecordingMessageService messages;
    const std::string read = row.read();
    EXPECT_EQ(read.rfind(row.readAs, 0), 0u) << read;
    ASSERT_FALSE(messages.shown.empty());
    const std::string& text = messages.shown[0].text;
    EXPECT_NE(text.find(Path(row.file)), std::string::npos) << text;
    EXPECT_NE(text.find("UTF-16"), std::string::npos) << text;
    EXPECT_NE(text.find("UTF-8 or in the Windows code page"), std::string::npos) << text;
  }
}

}  // namespace
