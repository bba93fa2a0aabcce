#pragma once

// The program as the desktop ends it, for the tests of its end: a video of its own folder opened
// in the running program (through ProgramMain, with its settings in that folder), questions
// answered from a script or by keys and clicks, and the program once more in a process of its
// own on a virtual display.

#include <signal.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/mydocmanager.h"
#include "app/player.h"
#include "app/resource.h"
#include "app/zorvatrackapp.h"
#include "base/defaults.h"
#include "base/profile.h"
#include "base/ui/messagedlg.h"
#include "base/unitsorigin.h"
#include "common/question_service.h"
#include "common/real_input.h"
#include "common/temp_dir.h"
#include "common/waits.h"
#include "objects/docaccess.h"
#include "objects/osfile.h"
#include "objects/resobjseq.h"
#include "objects/subobjseq.h"
#include "objects/tracking.h"
#include "objects/ui/trackinghost.h"
#include "platform/filelock.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/termination.h"

namespace session_test {

namespace fs = std::filesystem;

constexpr int kWidth = 40, kHeight = 30, kFrames = 6;

inline void WriteGreyBld(const fs::path& bld) {
  std::ofstream(bld, std::ios::binary)
      << std::string(static_cast<std::size_t>(kWidth) * kHeight * kFrames, '\x50');
  fs::path dsc = bld;
  dsc.replace_extension(".dsc");
  std::ofstream(dsc) << "RESOLUTION:" << kWidth << "x" << kHeight
                     << "\nFRAMES/S:25\nFRAMES:" << kFrames << "\nCOLORSPACE:GREY\n";
}

constexpr int kRunWidth = 64, kRunHeight = 48, kRunFrames = 300;
constexpr int kSignalFrame = 30;
// The event loop reads a signal at the run's next look at its abort button after the system
// delivered it (another thread may take it), and the step under way is completed.
constexpr int kLatestStop = 3;

// The same still picture of noise in every frame: an object set on it is found at its place in
// each, so a run goes on to the last frame unless it is stopped.
inline void WriteStillNoiseBld(const fs::path& bld) {
  std::string frame(static_cast<std::size_t>(kRunWidth) * kRunHeight, '\0');
  unsigned seed = 12345;
  for (char& c : frame) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 24);
  }
  std::ofstream out(bld, std::ios::binary);
  for (int f = 0; f < kRunFrames; ++f) out << frame;
  fs::path dsc = bld;
  dsc.replace_extension(".dsc");
  std::ofstream(dsc) << "RESOLUTION:" << kRunWidth << "x" << kRunHeight
                     << "\nFRAMES/S:25\nFRAMES:" << kRunFrames << "\nCOLORSPACE:GREY\n";
}

// One tracked object, set on frame 1 of run.bld; its points.
inline SubObjectSequence* SetObject(Resource& doc) {
  ResObjectSequence* s = doc.ObjectSequences()->NewSequence(seqflag::kNewSequence);
  s->algorithm = algorithm::kSSD;
  SubObjectSequences& subs = objdoc::SubsOf(*doc.Sequence(0));
  SubObjectSequence* sub = subs.Find(s->number) ? subs.Find(s->number) : subs.Add(s->number);
  sub->AddPoint(1, kRunWidth / 2.0f, kRunHeight / 2.0f);
  doc.RecalcObjectSequences(0);
  return sub;
}

// The modal window in front when it is a question or message on the screen, else null.
inline QDialog* ShownDialog() {
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Answers the question in front with act, and again every two seconds while it stays open: on a
// loaded display the window manager may hand a key or a click to the window before it.
class Answerer {
 public:
  explicit Answerer(std::function<void(QDialog*)> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(5);
  }

 private:
  static constexpr int kAgainMs = 2000;
  void Poll() {
    QDialog* question = ShownDialog();
    if (!question || (since_.isValid() && since_.elapsed() < kAgainMs)) return;
    since_.start();
    // On a real display the keys and clicks go to the window the window manager activated.
    if (real_input::OnRealDisplay()) EXPECT_TRUE(waits::Activated(question));
    act_(question);
  }

  std::function<void(QDialog*)> act_;
  QTimer timer_;
  QElapsedTimer since_;
};

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets the frames' points of one new object sequence: tracked work, not saved.
inline void Track(Resource& doc, float offset) {
  ResObjectSequence* s = doc.ObjectSequences()->NewSequence(seqflag::kNewSequence);
  SubObjectSequences& subs = objdoc::SubsOf(*doc.Sequence(0));
  SubObjectSequence* sub = subs.Find(s->number) ? subs.Find(s->number) : subs.Add(s->number);
  for (int f = 1; f <= kFrames; ++f) sub->AddPoint(f, offset + f, offset + 2 * f);
  doc.RecalcObjectSequences(0);
}

class SessionEnd : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    oldConfig_ = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    WriteGreyBld(dir_ / "walk.bld");
    savedUnits_ = g_UnitsOrigin;
  }
  void TearDown() override {
    g_UnitsOrigin = savedUnits_;
    osfile::SetVersionChooser(nullptr);
    if (oldConfig_.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
  }
  fs::path SettingsFile() const { return dir_ / "Harvelund/Zorvatrack/Zorvat-Player.INI"; }

  // The program with walk.bld open and tracked (saved first when savedOnce, then tracked
  // further); then signal comes, and the program runs until it ends. afterwards runs with the
  // document once the loop has returned. The loop's result.
  int RunProgram(int signal, bool savedOnce, const std::function<void(Resource&)>& afterwards) {
    return RunTracked(
        savedOnce, [signal] { ::kill(::getpid(), signal); }, afterwards);
  }
  // The same, with ready run once the work is tracked, in place of the signal.
  int RunTracked(bool savedOnce, const std::function<void()>& ready,
                 const std::function<void(Resource&)>& afterwards) {
    return RunWith(
        "walk.bld",
        [&](Resource& doc) {
          Track(doc, 10.0f);
          if (savedOnce) {
            EXPECT_TRUE(doc.ObjectSequences()->SaveAll());
            Track(doc, 20.0f);
          }
          EXPECT_TRUE(doc.ObjectSequences()->IsModified());
          ready();
        },
        afterwards);
  }
  // The program with video open; prepare runs with its document before the event loop, and
  // afterwards once the loop has returned. The loop's result (99: the program did not end).
  int RunWith(const std::string& video, const std::function<void(Resource&)>& prepare,
              const std::function<void(Resource&)>& afterwards) {
    char arg0[] = "zorvat";
    char* argv[] = {arg0, nullptr};
    return ProgramMain(1, argv, [&](ZorvatrackApp& app) {
      app.InitInstance();
      Resource* doc = app.DocManager()->LoadDocument(FileName((dir_ / video).string()));
      EXPECT_NE(doc, nullptr);
      if (!doc) return -1;
      prepare(*doc);
      // A program that does not end fails the test rather than holding the run.
      QTimer guard;
      guard.setSingleShot(true);
      QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
      guard.start(std::chrono::seconds(90));
      const int result = QApplication::exec();
      if (afterwards) afterwards(*doc);
      return result;
    });
  }

  // A virtual X server of its own, in server; its display, empty when it did not start.
  static QString StartDisplay(QProcess& server) {
    server.start(QStandardPaths::findExecutable("Xvfb"),
                 {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    if (!server.waitForStarted(30000) ||
        !waits::Until([&] { return server.canReadLine() || server.state() != QProcess::Running; }))
      return QString();
    const QString number = QString::fromUtf8(server.readLine()).trimmed();
    return number.isEmpty() ? QString() : ":" + number;
  }
  // This test program once more, in a process of its own on display, running only the disabled
  // test named, in this test's folder.
  void StartChild(QProcess& program, const QString& display, const char* test) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    env.insert("ZORVAT_SESSION_FOLDER", QString::fromStdString(dir_.string()));
    program.setProcessEnvironment(env);
    program.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_also_run_disabled_tests", QString("--gtest_filter=") + test});
    EXPECT_TRUE(program.waitForStarted(30000));
  }
  // Waits until the program's standard output (gathered in output) says text; false when it
  // ended before.
  static bool OutputSays(QProcess& program, QByteArray& output, const char* text) {
    waits::Until([&] {
      output += program.readAllStandardOutput();
      return output.contains(text) || program.state() != QProcess::Running;
    });
    output += program.readAllStandardOutput();
    return output.contains(text);
  }
  // The disabled test child in a process of its own on a virtual display of its own, sent
  // SIGTERM once its output says ready; waits until it has ended and checks that it ended
  // normally with code 0. Its output (empty when it never got ready); msToEnd: the time from
  // the signal to its end.
  std::string EndChildBySignal(const char* child, const char* ready, qint64* msToEnd = nullptr) {
    QProcess server;
    const QString display = StartDisplay(server);
    EXPECT_FALSE(display.isEmpty());
    if (display.isEmpty()) return std::string();
    QProcess program;
    StartChild(program, display, child);
    QByteArray output;
    if (!OutputSays(program, output, ready)) {
      ADD_FAILURE() << "the child did not get ready: " << output.toStdString();
      return std::string();
    }
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    EXPECT_TRUE(waits::Until([&] { return program.state() != QProcess::Running; }))
        << "the child did not end";
    if (msToEnd) *msToEnd = sinceSignal.elapsed();
    output += program.readAllStandardOutput();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0)
        << output.toStdString() << program.readAllStandardError().toStdString();
    server.terminate();
    server.waitForFinished(30000);
    return output.toStdString();
  }
  // In a child started by StartChild: its folder is the parent test's.
  bool TakeParentsFolder() {
    const char* folder = std::getenv("ZORVAT_SESSION_FOLDER");
    if (!folder) return false;
    setenv("XDG_CONFIG_HOME", folder, 1);
    dir_ = folder;
    return true;
  }

  testutil::TempDir temp_{"zorvat-session"};
  fs::path dir_ = temp_.Path();
  std::string oldConfig_;
  UnitsOrigin savedUnits_;
};

}  // namespace session_test
