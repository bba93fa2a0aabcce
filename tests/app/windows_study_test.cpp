// A study folder as the Windows version leaves it, copied to this system: CR LF, backslash paths,
// names in other letter case than on disk, names and texts in the Windows code page inside the
// files while the copy's names on disk are UTF-8. It opens whole with its texts shown right,
// closes without a question or a write when nothing changed, and a real change keeps the
// file's encoding, line ends and separators.

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "app/documentfiles.h"
#include "app/mydocmanager.h"
#include "app/resource.h"
#include "app/ui/mdiclient.h"
#include "calibration/calibrat.h"
#include "common/disc_frames.h"
#include "common/program_fixture.h"
#include "objects/asciiobj.h"
#include "objects/objcommands.h"
#include "objects/resobjseq.h"
#include "platform/files.h"
#include "platform/message_service.h"
#include "sequences/avisequence.h"
#include "sequences/framesequence.h"

namespace fs = std::filesystem;

namespace {

// The description as the Windows version wrote it, and as the program shows it.
const std::string kDescriptionCp1252 = "Sprung Jos\xe9 \x96 Weitsprung";
const std::string kDescription = "Sprung Jos\xc3\xa9 \xe2\x80\x93 Weitsprung";

std::string ModelLines() {
  std::string s;
  for (int i = 0; i < 12; ++i)
    s += std::to_string((i % 4) * 50) + " " + std::to_string((i / 4) * 40) + " " +
         std::to_string(i % 2 * 10) + "\r\n";
  return s;
}

class WindowsStudy : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    app_->InitInstance();
    study_ = dir_ / "Sprung";
    fs::create_directories(study_ / "Bilder");
    fs::create_directories(study_ / "Video");
    fs::create_directories(study_ / "Kalib");
    testframes::WriteDiscBld(study_ / "Bilder" / "sprung.bld", 8, 8, 64, 48, 3);
    // The frame file's description names its sequence in the code page.
    Put("Bilder/sprung.dsc",
        "SEQUENCENAME: Kn\xf6"
        "chel links\r\nRESOLUTION: 64x48\r\n"
        "FRAMES/S: 25\r\nFRAMES: 3\r\nCOLORSPACE: GREY\r\n");
    Put("Kalib/cam1.cam", "Ncx: 752\r\nNfx: 768\r\ndx: 0.0086\r\ndy: 0.0083\r\n");
    Put("Kalib/w\xc3\xbcrfel.cmo", ModelLines());
    Put("Kalib/Kamera_gro\xc3\x9f.cdc",
        "CAMERA: CAM1.CAM\r\nMODEL: W\xdcRFEL.CMO\r\nCalibrated: 1\r\nf: 12.5\r\n"
        "kappa1: 0\r\nTx: -100\r\nTy: 50\r\nTz: 1500\r\nRx: 0.3\r\nRy: -0.2\r\nRz: 0.1\r\n");
    Put("Sprung.rsc", "# Windows\r\nDESCRIPTION: " + kDescriptionCp1252 +
                          "\r\nSEQUENCES: 1\r\nSEQUENCE_1: Bilder\\SPRUNG.BLD\r\n"
                          "CALIB_DATA_1: Kalib\\Kamera_gro\xdf.cdc\r\n");
  }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(study_ / name, std::ios::binary) << bytes;
  }
  // Every file of the study with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(study_)) {
      if (!entry.is_regular_file()) continue;
      platform::ReadWholeFile(entry.path().string(), files[entry.path().string()]);
    }
    return files;
  }
  Resource* Open(const std::string& name) {
    return app_->DocManager()->LoadDocument(FileName((study_ / name).string()));
  }
  void CloseAll() {
    app_->MDIClient()->closeAllSubWindows();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  fs::path study_;
  platform::RecordingMessageService messages_;
};

TEST_F(WindowsStudy, OpensCalibratedWithItsTextsAndClosesWithoutAWrite) {
  const auto before = Files();
  Resource* doc = Open("Sprung.rsc");
  ASSERT_NE(doc, nullptr);
  for (const auto& m : messages_.shown) ADD_FAILURE() << m.caption << ": " << m.text;
  EXPECT_EQ(doc->Caption(), kDescription);
  ASSERT_EQ(doc->SequenceCount(), 1);
  FrameSequence& camera = *doc->Sequence(0);
  EXPECT_EQ(camera.fsData.sequenceName,
            "Kn\xc3\xb6"
            "chel links");
  EXPECT_EQ(camera.calibrationFile.Path(), (study_ / "Kalib/Kamera_gro\xc3\x9f.cdc").string());
  EXPECT_TRUE(camera.Has(kFlagCameraRead));
  EXPECT_EQ(camera.points.count, 12);
  EXPECT_TRUE(camera.IsCalibrated());
  EXPECT_FALSE(CalibrationsChanged(*doc));
  EXPECT_FALSE(DocumentFileChanged(*doc));

  // Objects > Save after an ASCII import: the document file is not touched.
  Put("LINKS.P01", "1 10 12\r\n2 11 13\r\n");
  Put("LINKS.N01",
      "Kn\xf6"
      "chel rechts\r\n255 0 0\r\n");
  ASSERT_EQ(ascii::Import(*doc, camera, {(study_ / "LINKS.P01").string()}), 1);
  ResObjectSequence* imported =
      SequenceIterator(*doc->ObjectSequences(), seqmask::kOrdinary).Current();
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->name,
            "Kn\xc3\xb6"
            "chel rechts");
  ASSERT_TRUE(objcmd::Save(*doc));
  messages_.shown.clear();
  CloseAll();
  EXPECT_TRUE(g_ResourceList.Empty());
  for (const auto& m : messages_.shown) ADD_FAILURE() << m.caption << ": " << m.text;
  auto after = Files();
  for (const auto& [path, bytes] : before) EXPECT_EQ(after[path], bytes) << path;
}

TEST_F(WindowsStudy, AChangedDescriptionKeepsTheFilesEncodingLineEndsAndSeparators) {
  Resource* doc = Open("Sprung.rsc");
  ASSERT_NE(doc, nullptr);
  doc->SetCaption(kDescription + " 2");
  ASSERT_TRUE(SaveDocumentFiles(*doc));
  std::string rsc;
  ASSERT_TRUE(platform::ReadWholeFile((study_ / "Sprung.rsc").string(), rsc));
  EXPECT_EQ(rsc, "# Windows\r\nDESCRIPTION: " + kDescriptionCp1252 +
                     " 2\r\nSEQUENCES: 1\r\nSEQUENCE_1: Bilder\\SPRUNG.BLD\r\n"
                     "CALIB_DATA_1: Kalib\\Kamera_gro\xdf.cdc\r\n");
  EXPECT_FALSE(DocumentFileChanged(*doc));

  // A description the code page cannot hold is refused before anything is written.
  messages_.shown.clear();
  doc->SetCaption("\xe8\xb7\xb3\xe8\xbf\x9c");
  EXPECT_FALSE(SaveDocumentFiles(*doc));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].caption, "Text not written");
  EXPECT_NE(messages_.shown[0].text.find("\xe8\xb7\xb3\xe8\xbf\x9c"), std::string::npos);
  std::string unchanged;
  ASSERT_TRUE(platform::ReadWholeFile((study_ / "Sprung.rsc").string(), unchanged));
  EXPECT_EQ(unchanged, rsc);
  EXPECT_TRUE(DocumentFileChanged(*doc));
  doc->SetCaption(kDescription + " 2");
}

TEST_F(WindowsStudy, AMissingCalibrationIsToldAtOpeningAndNeverWritten) {
  fs::remove(study_ / "Kalib/Kamera_gro\xc3\x9f.cdc");
  const auto before = Files();
  Resource* doc = Open("Sprung.rsc");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].caption, "Calibration data not found");
  EXPECT_NE(messages_.shown[0].text.find((study_ / "Kalib/Kamera_gro\xc3\x9f.cdc").string()),
            std::string::npos)
      << messages_.shown[0].text;
  EXPECT_FALSE(doc->Sequence(0)->IsCalibrated());
  messages_.shown.clear();
  ASSERT_TRUE(SaveDocumentFiles(*doc));
  CloseAll();
  EXPECT_TRUE(g_ResourceList.Empty());
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(Files(), before);
}

// Makes a video of `frames` frames at name in the study; false when ffmpeg cannot.
bool MakeVideo(const fs::path& path, int frames) {
  const std::string make =
      "ffmpeg -nostdin -y -loglevel error -f lavfi -i 'testsrc=size=64x48:rate=25' -frames:v " +
      std::to_string(frames) + " -c:v mjpeg -f avi '" + path.string() + "' >/dev/null 2>&1";
  return std::system(make.c_str()) == 0;
}

bool HaveFfmpeg() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

// A camera list naming its video in capitals opens the folder's video of that name in small
// letters.
TEST_F(WindowsStudy, AVideoNamedInOtherLetterCaseIsFound) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  ASSERT_TRUE(MakeVideo(study_ / "Video" / "cam1.avi", 5));
  Put("Sprung.par", "CAMERAS: 1\r\nCAM_1: Video\\CAM1.AVI\r\n");
  SetAviPropertiesRunner(nullptr);  // the video's properties as the file gives them
  Resource* doc = Open("Sprung.par");
  ASSERT_NE(doc, nullptr);
  for (const auto& m : messages_.shown) ADD_FAILURE() << m.caption << ": " << m.text;
  ASSERT_EQ(doc->SequenceCount(), 1);
  EXPECT_EQ(doc->Sequence(0)->Frames(), 5);
  EXPECT_NE(doc->Sequence(0)->ReadFrame(3), nullptr);
}

// Two videos that fit the list's name only in other letter case: neither is opened by a guess,
// and the user is told the name and both files.
TEST_F(WindowsStudy, TwoVideosThatFitTheNameAreNotGuessedBetween) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  ASSERT_TRUE(MakeVideo(study_ / "Video" / "CAM1.AVI", 5));
  ASSERT_TRUE(MakeVideo(study_ / "Video" / "Cam1.avi", 3));
  Put("Sprung.par", "CAMERAS: 1\r\nCAM_1: Video\\cam1.avi\r\n");
  SetAviPropertiesRunner(nullptr);
  Resource* doc = Open("Sprung.par");
  EXPECT_TRUE(doc == nullptr || doc->SequenceCount() == 0);
  ASSERT_FALSE(messages_.shown.empty());
  EXPECT_EQ(messages_.shown[0].caption, "Several files of this name");
  const std::string& text = messages_.shown[0].text;
  EXPECT_NE(text.find((study_ / "Video/cam1.avi").string()), std::string::npos) << text;
  EXPECT_NE(text.find((study_ / "Video/CAM1.AVI").string() + "\n" +
                      (study_ / "Video/Cam1.avi").string() + "\n"),
            std::string::npos)
      << text;
}

// A document written by hand names its video followed by blanks and a tab, or with a dot at its
// end: the video opens as on Windows, and a save writes the line back as it stood. A file whose
// name really ends in a blank is the one it names.
TEST_F(WindowsStudy, AVideoNameEndingInBlanksOrADotFindsItsFileAndIsWrittenBack) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  ASSERT_TRUE(MakeVideo(study_ / "Video" / "walk.avi", 5));
  ASSERT_TRUE(MakeVideo(study_ / "Video" / "jump.avi", 4));
  ASSERT_TRUE(MakeVideo(study_ / "Video" / "jump.avi ", 3));
  const struct {
    const char* value;
    int frames;
  } rows[] = {{"Video\\walk.avi  \t", 5},
              {"Video\\walk.avi.", 5},
              {"Video\\WALK.AVI ", 5},
              {"Video\\jump.avi ", 3}};
  SetAviPropertiesRunner(nullptr);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    messages_.shown.clear();
    const std::string line = std::string("SEQUENCE_1: ") + row.value + "\r\n";
    Put("Walk.rsc", "DESCRIPTION: Walk\r\nSEQUENCES: 1\r\n" + line);
    Resource* doc = Open("Walk.rsc");
    ASSERT_NE(doc, nullptr) << (messages_.shown.empty() ? "" : messages_.shown[0].text);
    for (const auto& m : messages_.shown) ADD_FAILURE() << m.caption << ": " << m.text;
    ASSERT_EQ(doc->SequenceCount(), 1);
    EXPECT_EQ(doc->Sequence(0)->Frames(), row.frames);
    doc->SetCaption("Walk again");
    ASSERT_TRUE(SaveDocumentFiles(*doc));
    std::string rsc;
    ASSERT_TRUE(platform::ReadWholeFile((study_ / "Walk.rsc").string(), rsc));
    EXPECT_EQ(rsc, "DESCRIPTION: Walk again\r\nSEQUENCES: 1\r\n" + line);
    CloseAll();
  }
}

}  // namespace
