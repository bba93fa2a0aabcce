// What the user answers is what happens on disk: each save question of the program's closing
// (changed object sequences, changed calibrations) at a document's close, at Exit and at the
// desktop's end with the calibration window open, answered Yes, No or Cancel. And the desktop's
// end reaches the calibration window's dialogs: each closes as Esc would, then the window, and
// the program asks and ends.

#include <QFileDialog>
#include <QLineEdit>

#include "app/calibrationhost.h"
#include "calibration/calibrat.h"
#include "calibration/ui/calibdialog.h"
#include "calibration/ui/calibfilesdlg.h"
#include "calibration/ui/calibrationwindow.h"
#include "calibration/ui/scaledialog.h"
#include "sequences/framesequence.h"
#include "tests/app/session_fixture.h"

namespace {

using namespace session_test;

constexpr int kFiles = 20609;  // "Calibration Files ..." of either panel
constexpr int kCameraEdit = 20672, kModelSearch = 20676, kFrameSearch = 20674;
constexpr int kDescription = 20663;
const char* const kTypedDescription = "Walk, typed before the end";

CalibrationWindow* ShownCalibrationWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<CalibrationWindow*>(w); window && window->isVisible())
      return window;
  return nullptr;
}

// A modal window of type T in front, shown.
template <class T>
bool InFront() {
  auto* front = qobject_cast<T*>(QApplication::activeModalWidget());
  return front && front->isVisible();
}

class CalibrationEnd : public SessionEnd {
 protected:
  fs::path Cdc() const { return dir_ / "walk.cdc"; }

  // The camera's calibration saved in walk.cdc, then changed: unsaved calibrations.
  void CalibrateUnsaved(Resource& doc) {
    Calibration& camera = *doc.Sequence(0);
    camera.SetCalibrationFile(Cdc().string());
    camera.result.f = 8;
    camera.SetFlag(kFlagCalibrated, true);
    ASSERT_EQ(camera.WriteCalibrationFile(), FileSave::kWritten);
    savedCdc_ = ReadAll(Cdc());
    camera.camera.sx = 1.05;
  }

  // The program with unsaved calibrations and "Calibration..." chosen, watch running; the
  // loop's result.
  int RunInCalibrationWindow(QTimer& watch,
                             const std::function<void(Resource&)>& afterwards = nullptr) {
    return RunWith(
        "walk.bld",
        [&](Resource& doc) {
          CalibrateUnsaved(doc);
          watch.start(5);
          QTimer::singleShot(0, [&doc] { CmCalibration(doc, g_App->MainWindow()); });
        },
        afterwards);
  }

  std::string savedCdc_;
};

// How the question comes.
enum class Ending {
  kExit,
  kDocumentClose,
  kSignalInCalibrationWindow,      // SIGTERM while the calibration window is open
  kSessionEndInCalibrationWindow,  // the session manager's end (the toolkit's Quit)
  kCommitInCalibrationWindow,      // the session manager's request to save, then its end
};

// Every question against every answer, the files checked on disk: Yes writes, No leaves them
// byte for byte as they were (also once the calibration window's loop has returned), Cancel
// keeps the program and the document open with the files untouched.
TEST_F(CalibrationEnd, EveryAnswerToASaveQuestionIsWhatHappensOnDisk) {
  struct Question {
    const char* name;
    bool calibrations;  // else object sequences
    Ending ending;
  };
  const Question questions[] = {
      {"object sequences at Exit", false, Ending::kExit},
      {"object sequences at the document's close", false, Ending::kDocumentClose},
      {"calibrations at Exit", true, Ending::kExit},
      {"calibrations at the document's close", true, Ending::kDocumentClose},
      {"calibrations, SIGTERM in the calibration window", true, Ending::kSignalInCalibrationWindow},
      {"calibrations, the session's end in the calibration window", true,
       Ending::kSessionEndInCalibrationWindow},
      {"calibrations, the session's save request in the calibration window", true,
       Ending::kCommitInCalibrationWindow},
  };
  for (const Question& q : questions) {
    for (const int answer : {platform::kIdYes, platform::kIdNo, platform::kIdCancel}) {
      SCOPED_TRACE(std::string(q.name) + ", answer " + std::to_string(answer));
      testutil::QuestionService messages;
      // Cancel: the program and the document stay; then Exit is answered No.
      messages.answers = {answer, platform::kIdNo};
      bool openAfterCancel = false, windowGoneWhenAsked = true;
      std::string cdcAfterCancel;
      bool osAfterCancel = false;
      const bool commit = q.ending == Ending::kCommitInCalibrationWindow;
      const auto askedFirst = [&] {
        windowGoneWhenAsked = ShownCalibrationWindow() == nullptr;
        if (answer != platform::kIdCancel) return;
        QTimer::singleShot(0, [&] {
          const QWidget* shown = ShownCalibrationWindow();
          if (!shown) shown = g_App->MainWindow();
          openAfterCancel = g_ResourceList.Next(nullptr) != nullptr && shown && shown->isVisible();
          cdcAfterCancel = ReadAll(Cdc());
          osAfterCancel = fs::exists(dir_ / "walk.OS");
          if (commit) {
            // The logout went on without the program; the next one ends it.
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
          } else {
            g_App->CmExit();
          }
        });
      };
      messages.whileAsked = {askedFirst};
      QTimer watch;
      bool sent = false;
      std::optional<bool> committed;
      QObject::connect(&watch, &QTimer::timeout, [&] {
        if (sent || !ShownCalibrationWindow() || QApplication::activeModalWidget()) return;
        sent = true;
        if (q.ending == Ending::kSignalInCalibrationWindow) {
          ::kill(::getpid(), SIGTERM);
          return;
        }
        if (commit) {
          committed = g_App->CommitData(true);
          if (!*committed) return;  // the session was asked to wait
        }
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
      });
      const int result = RunWith(
          "walk.bld",
          [&](Resource& doc) {
            if (q.calibrations)
              CalibrateUnsaved(doc);
            else
              Track(doc, 10.0f);
            switch (q.ending) {
              case Ending::kExit:
                QTimer::singleShot(0, [] { g_App->CmExit(); });
                break;
              case Ending::kDocumentClose:
                QTimer::singleShot(0, [answer] {
                  g_App->DocManager()->CmClose();
                  // Nothing more to ask once the document has gone.
                  if (answer != platform::kIdCancel) QTimer::singleShot(0, [] { g_App->CmExit(); });
                });
                break;
              default:
                watch.start(5);
                QTimer::singleShot(0, [&doc] { CmCalibration(doc, g_App->MainWindow()); });
            }
          },
          nullptr);
      watch.stop();
      EXPECT_EQ(result, 0);
      const int expectedQuestions = answer == platform::kIdCancel ? 2 : 1;
      EXPECT_EQ(messages.Questions(), expectedQuestions);
      if (!messages.shown.empty())
        EXPECT_EQ(messages.shown[0].caption,
                  q.calibrations ? "Unsaved calibration" : "Unsaved object sequence");
      if (commit)
        EXPECT_EQ(committed, answer != platform::kIdCancel);
      else
        EXPECT_TRUE(windowGoneWhenAsked) << "the calibration window closed before the question";
      const bool written = answer == platform::kIdYes;
      if (q.calibrations) {
        if (written)
          EXPECT_NE(ReadAll(Cdc()), savedCdc_) << "Yes wrote the calibration";
        else
          EXPECT_EQ(ReadAll(Cdc()), savedCdc_) << "byte for byte as before";
      } else {
        EXPECT_EQ(fs::exists(dir_ / "walk.OS"), written);
      }
      if (answer == platform::kIdCancel) {
        EXPECT_TRUE(openAfterCancel) << "Cancel kept the program and the document";
        EXPECT_EQ(cdcAfterCancel, q.calibrations ? savedCdc_ : std::string());
        EXPECT_FALSE(osAfterCancel);
      }
      fs::remove(dir_ / "walk.OS");
      fs::remove(Cdc());
    }
  }
}

// One step on the way to the dialog the desktop's end finds open: whether what the last step
// opened is in front, and what opens the next.
struct Step {
  std::function<bool()> ready;
  std::function<void(CalibrationWindow&)> open;
};

CalibFilesDlg* FrontFiles() {
  return qobject_cast<CalibFilesDlg*>(QApplication::activeModalWidget());
}

// SIGTERM, SIGHUP or the session manager's end with each dialog of the calibration window open:
// the dialog closes as Esc would (the files of the document, which Esc leaves open, end without
// OK), then the window, and the program asks about the changed calibration and ends within
// seconds; No leaves the file as it was.
TEST_F(CalibrationEnd, TheDesktopsEndClosesEachDialogOfTheCalibrationWindow) {
  const auto windowReady = [] {
    return ShownCalibrationWindow() && !QApplication::activeModalWidget();
  };
  const auto filesReady = [] { return InFront<CalibFilesDlg>(); };
  const Step scaleFiles{windowReady, [](CalibrationWindow& w) { w.Scale()->Command(kFiles); }};
  const Step calibFiles{windowReady, [](CalibrationWindow& w) {
                          w.SetLayout(CalibrationWindow::kCalibLayout);
                          w.Calib()->Command(kFiles);
                        }};
  const auto inFiles = [filesReady](int id) {
    return Step{filesReady, [id](CalibrationWindow&) { FrontFiles()->Command(id); }};
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::function<bool()> shown;  // the dialog of the case is in front
    int signal;                   // 0: the session manager's end, the toolkit's Quit
  };
  const Case cases[] = {
      {"Files of the Document, from the scale dialog", {scaleFiles}, filesReady, SIGTERM},
      {"Files of the Document, from the calibration dialog", {calibFiles}, filesReady, SIGHUP},
      {"Files of the Document, the session's end", {scaleFiles}, filesReady, 0},
      {"the camera parameters",
       {scaleFiles, inFiles(kCameraEdit)},
       [] { return InFront<EditCameraParaDlg>(); },
       SIGTERM},
      {"the model file's chooser",
       {scaleFiles, inFiles(kModelSearch)},
       [] { return InFront<QFileDialog>(); },
       0},
      {"the calibration picture's chooser",
       {calibFiles, inFiles(kFrameSearch)},
       [] { return InFront<QFileDialog>(); },
       SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::QuestionService messages;
    messages.answers = {platform::kIdNo};
    bool windowGoneWhenAsked = false;
    messages.whileAsked = {[&] { windowGoneWhenAsked = ShownCalibrationWindow() == nullptr; }};
    std::size_t next = 0;
    bool busy = false, filesInFront = false;
    QElapsedTimer sinceSignal;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (sinceSignal.isValid() || busy) return;
      if (next == c.steps.size()) {
        if (!c.shown()) return;
        // A description typed and not yet taken: the end keeps it for the question.
        if (CalibFilesDlg* files = FrontFiles()) {
          files->ControlAs<QLineEdit>(kDescription)->setText(kTypedDescription);
          filesInFront = true;
        }
        sinceSignal.start();
        if (c.signal) {
          ::kill(::getpid(), c.signal);
        } else {
          QEvent quit(QEvent::Quit);
          QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        }
        return;
      }
      CalibrationWindow* window = ShownCalibrationWindow();
      if (!window || !c.steps[next].ready()) return;
      // The dialog's own loop runs inside the step: the next one is looked for from there.
      const Step& step = c.steps[next++];
      busy = true;
      QTimer::singleShot(0, [&busy, window, open = &step.open] {
        busy = false;
        (*open)(*window);
      });
    });
    std::string caption;
    const int result =
        RunInCalibrationWindow(watch, [&](Resource& doc) { caption = doc.Caption(); });
    watch.stop();
    EXPECT_EQ(result, 0) << "the program ended";
    ASSERT_TRUE(sinceSignal.isValid()) << "the dialog was open";
    EXPECT_LT(sinceSignal.elapsed(), 5000);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(ShownCalibrationWindow(), nullptr);
    ASSERT_EQ(messages.Questions(), 1) << "asked about the changed calibration";
    EXPECT_EQ(messages.shown[0].caption, "Unsaved calibration");
    EXPECT_TRUE(windowGoneWhenAsked);
    EXPECT_EQ(ReadAll(Cdc()), savedCdc_) << "No left the file as it was";
    if (filesInFront) EXPECT_EQ(caption, kTypedDescription) << "the description typed is kept";
    fs::remove(Cdc());
  }
}

// The same on a real display, in a process of its own: "Files of the Document" open in the
// calibration window, the desktop's SIGTERM ends the program within seconds, asking first.
TEST_F(CalibrationEnd, AProgramWithTheFilesDialogOpenEndsAtTheDesktopsSignal) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty())
    GTEST_SKIP() << "Xvfb is missing: run scripts/install-deps.sh";
  qint64 msToEnd = 0;
  const std::string said = EndChildBySignal("CalibrationEnd.DISABLED_ProgramWithTheFilesDialogOpen",
                                            "files dialog open", &msToEnd);
  EXPECT_LT(msToEnd, 10000);
  EXPECT_NE(said.find("asked 1, window gone 1"), std::string::npos) << said;
  EXPECT_NE(said.find("file as before 1"), std::string::npos) << said;
}

// The program of the test above: the files dialog opened from the calibration window's scale
// dialog, waiting for the signal; the question answered No. It runs only in that test's process.
TEST_F(CalibrationEnd, DISABLED_ProgramWithTheFilesDialogOpen) {
  if (!TakeParentsFolder())
    GTEST_SKIP() << "started by AProgramWithTheFilesDialogOpenEndsAtTheDesktopsSignal";
  testutil::QuestionService messages;
  messages.answers = {platform::kIdNo};
  bool windowGone = false, told = false;
  messages.whileAsked = {[&] { windowGone = ShownCalibrationWindow() == nullptr; }};
  bool opened = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    CalibrationWindow* window = ShownCalibrationWindow();
    if (told || !window) return;
    if (opened && InFront<CalibFilesDlg>()) {
      told = true;
      std::printf("files dialog open\n");
      std::fflush(stdout);
    } else if (!opened && !QApplication::activeModalWidget()) {
      opened = true;
      QTimer::singleShot(0, [window] { window->Scale()->Command(kFiles); });
    }
  });
  const int result = RunInCalibrationWindow(watch);
  std::printf("asked %d, window gone %d, file as before %d\n", messages.Questions(), windowGone,
              ReadAll(Cdc()) == savedCdc_);
  std::fflush(stdout);
  EXPECT_EQ(result, 0);
}

}  // namespace
