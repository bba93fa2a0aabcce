// The desktop ends the program (SIGTERM at a logout or shutdown, SIGHUP when the terminal
// closes): the program closes as at Exit, each document asking about its unsaved object
// sequences; when no one answers (a second signal while the question waits) the work is kept as
// a new version beside its file, and the settings are written at the end in either case. A
// request during a tracking run or a play stops it first, one while a message or dialog is open
// closes that window, and the program then ends; a checkpoint leaves it asking; another program
// holding the settings lock costs one wait.

#include "tests/app/session_fixture.h"

namespace {

using namespace session_test;

// Answered Yes, the question saves the work in its own file; answered Cancel, the program stays
// and Exit asks again; the settings are written when the program ends.
TEST_F(SessionEnd, ASignalAsksAsExitDoes) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    testutil::QuestionService messages;
    messages.answers = {platform::kIdYes};
    const int result = RunProgram(
        signal, false, [](Resource& doc) { EXPECT_FALSE(doc.ObjectSequences()->IsModified()); });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(messages.Questions(), 1);
    EXPECT_EQ(messages.shown[0].caption, "Unsaved object sequence");
    EXPECT_TRUE(fs::exists(dir_ / "walk.OS"));
    EXPECT_FALSE(fs::exists(dir_ / "walk_1.OS"));
    EXPECT_NE(ReadAll(SettingsFile()).find("MarkWidth=7"), std::string::npos);
    fs::remove(dir_ / "walk.OS");
    fs::remove(SettingsFile());
  }

  testutil::QuestionService messages;
  // Cancel: the program runs on, the work unsaved, until Exit is answered No.
  messages.answers = {platform::kIdCancel, platform::kIdNo};
  messages.whileAsked = {[] {
    QTimer::singleShot(0, [] {
      if (g_App) g_App->CmExit();
    });
  }};
  const int result = RunProgram(SIGTERM, false, [](Resource& doc) {
    EXPECT_FALSE(doc.ObjectSequences()->IsModified());  // No, at Exit
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(messages.Questions(), 2);
  EXPECT_FALSE(fs::exists(dir_ / "walk.OS"));
}

// A second signal while the question waits: no one is there to answer. The question goes, the
// work is written as a new version beside the file it was saved in (which stays as it was), and
// the next Objects > Load offers that version.
TEST_F(SessionEnd, ASecondSignalWhileTheQuestionWaitsKeepsTheWorkAsANewVersion) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    DialogMessageService dialogs;  // the question is a real modal dialog
    platform::MessageService* previous = platform::SetMessageService(&dialogs);
    QTimer watch;
    bool sent = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (question && question->isVisible() && !sent) {
        sent = true;
        question->grab().save(QString(ZORVAT_BUILD_DIR) + "/session_end_question.png");
        ::kill(::getpid(), signal);
      }
    });
    watch.start(10);
    std::string saved;
    std::optional<int> offered;
    const int result = RunProgram(signal, true, [&](Resource& doc) {
      EXPECT_FALSE(doc.ObjectSequences()->IsModified());
      osfile::SetVersionChooser([&](int highest) -> std::optional<int> {
        offered = highest;
        return std::nullopt;
      });
      doc.ObjectSequences()->LoadVersion();
    });
    watch.stop();
    platform::SetMessageService(previous);
    EXPECT_TRUE(sent) << "the question was shown";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "and it went";
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(fs::exists(dir_ / "walk_1.OS"));
    EXPECT_NE(ReadAll(dir_ / "walk_1.OS"), ReadAll(dir_ / "walk.OS"))
        << "the first save stays; the new version holds the later work";
    EXPECT_EQ(offered, 1) << "Objects > Load lists the new version";
    EXPECT_NE(ReadAll(SettingsFile()).find("MarkWidth=7"), std::string::npos);
    fs::remove(dir_ / "walk.OS");
    fs::remove(dir_ / "walk_1.OS");
  }
}

// The session manager's request to save before the session ends: where it lets the program ask,
// each document asks as at Exit and Cancel asks the session to wait; where it does not, the work
// is kept as a new version unasked.
TEST_F(SessionEnd, TheSessionManagersRequestAsksOrKeepsTheWork) {
  struct Case {
    bool mayAsk;
    int answer;
    bool savedOnce;
    bool agreed;
    std::vector<std::string> files;  // the object-sequence files afterwards
  };
  const Case cases[] = {
      {true, platform::kIdYes, false, true, {"walk.OS"}},
      {true, platform::kIdCancel, false, false, {}},  // the session is asked to wait
      {false, platform::kIdYes, true, true, {"walk.OS", "walk_1.OS"}},  // unasked: new version
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mayAsk) + " " + std::to_string(c.answer));
    testutil::QuestionService messages;
    messages.answers = {c.answer};
    std::optional<bool> agreed;
    RunTracked(
        c.savedOnce,
        [&] {
          agreed = g_App->CommitData(c.mayAsk);
          QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        },
        [&](Resource& doc) {
          EXPECT_EQ(doc.ObjectSequences()->IsModified(), !c.agreed);
          doc.ObjectSequences()->SetModified(false);
        });
    EXPECT_EQ(agreed, c.agreed);
    EXPECT_EQ(messages.Questions(), c.mayAsk ? 1 : 0);
    std::vector<std::string> files;
    for (const char* file : {"walk.OS", "walk_1.OS"})
      if (fs::exists(dir_ / file)) files.push_back(file);
    EXPECT_EQ(files, c.files);
    for (const std::string& file : files) fs::remove(dir_ / file);
  }
}

// The display goes while the program runs with unsaved work: the toolkit ends the process itself,
// without a question. The work is kept as a new version beside its file all the same, and the
// settings are written.
TEST_F(SessionEnd, TheDisplayGoneKeepsTheWorkAsANewVersion) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty())
    GTEST_SKIP() << "Xvfb is missing: run scripts/install-deps.sh";
  QProcess server;
  const QString display = StartDisplay(server);
  ASSERT_FALSE(display.isEmpty());
  QProcess program;
  StartChild(program, display, "SessionEnd.DISABLED_TrackedProgramOnTheDisplay");
  // The program's process ends without cleaning up: its own temporary folder goes here.
  const fs::path childFolder =
      fs::temp_directory_path() / ("zorvat-session_" + std::to_string(program.processId()) + "_0");
  QByteArray output;
  ASSERT_TRUE(OutputSays(program, output, "tracked and running")) << output.toStdString();

  server.terminate();  // the display goes
  ASSERT_TRUE(waits::Until([&] { return program.state() != QProcess::Running; }));
  const std::string errors = program.readAllStandardError().toStdString();
  EXPECT_NE(program.exitCode(), 0) << "the toolkit ended the process";
  ASSERT_TRUE(fs::exists(dir_ / "walk_1.OS")) << errors;
  EXPECT_NE(ReadAll(dir_ / "walk_1.OS"), ReadAll(dir_ / "walk.OS"));
  EXPECT_NE(errors.find((dir_ / "walk_1.OS").string()), std::string::npos) << errors;
  EXPECT_NE(ReadAll(SettingsFile()).find("MarkWidth=7"), std::string::npos);
  server.waitForFinished(30000);
  fs::remove_all(childFolder);
}

// The program of the test above: saved once, tracked further, and running on until its display
// goes. It runs only in that test's process.
TEST_F(SessionEnd, DISABLED_TrackedProgramOnTheDisplay) {
  if (!TakeParentsFolder()) GTEST_SKIP() << "started by TheDisplayGoneKeepsTheWorkAsANewVersion";
  RunTracked(
      true,
      [] {
        std::printf("tracked and running\n");
        std::fflush(stdout);
      },
      nullptr);
  ADD_FAILURE() << "the program was to be ended by its display going";
}

// The desktop's SIGTERM reaches a program in a process of its own at frame 30 of a 300-frame
// tracking run: the run stops there, the question is answered Yes, the tracked frames are saved
// and the process ends.
TEST_F(SessionEnd, AProgramInATrackingRunEndsAtTheDesktopsSignal) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty())
    GTEST_SKIP() << "Xvfb is missing: run scripts/install-deps.sh";
  WriteStillNoiseBld(dir_ / "run.bld");
  const std::string said =
      EndChildBySignal("SessionEnd.DISABLED_ProgramInATrackingRun", "tracking at frame");
  int at = 0, ended = 0;
  const std::size_t from = said.find("tracking at frame");
  ASSERT_NE(from, std::string::npos);
  ASSERT_EQ(
      std::sscanf(said.c_str() + from, "tracking at frame %d, ended at frame %d", &at, &ended), 2)
      << said;
  EXPECT_GE(at, kSignalFrame);
  EXPECT_LE(ended, at + 1) << "the run stopped at the frame under way";
  EXPECT_TRUE(fs::exists(dir_ / "run.OS"));
}

// The program of the test above: tracking from frame 1 to the end; at frame 30 it waits for the
// signal, answers the question Yes, and says where the run ended. It runs only in that test's
// process.
TEST_F(SessionEnd, DISABLED_ProgramInATrackingRun) {
  if (!TakeParentsFolder())
    GTEST_SKIP() << "started by AProgramInATrackingRunEndsAtTheDesktopsSignal";
  testutil::QuestionService messages;
  messages.answers = {platform::kIdYes};
  bool told = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    Resource* doc = g_App ? g_App->GetActiveDocument() : nullptr;
    if (told || !doc || doc->CurrentFrame() < kSignalFrame) return;
    told = true;
    std::printf("tracking at frame %d", doc->CurrentFrame());
    std::fflush(stdout);
    // The run goes on once the signal is here: it comes at this frame.
    EXPECT_TRUE(waits::Until([] { return platform::StopRequested(); }));
  });
  const int result = RunWith(
      "run.bld",
      [&](Resource& doc) {
        SetObject(doc);
        watch.start(5);
        QTimer::singleShot(0, [&doc] { RunTrackingCommand(doc, track::kToEnd); });
      },
      [](Resource& doc) {
        std::printf(", ended at frame %d\n", doc.CurrentFrame());
        std::fflush(stdout);
      });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(messages.Questions(), 1);
}

// The save of the settings at the end cannot write its files: one message names each of them
// (the settings and the colour map) with the cause the system gave.
TEST_F(SessionEnd, ASettingsFailureAtTheEndIsToldOnceWithEachFilesCause) {
  using platform::writer_faults::Step;
  struct Case {
    const char* name;
    Step step;
    int error;
    std::string cause;
  };
  const std::string config = dir_.string();
  const Case cases[] = {
      {"home folder read-only: the settings folder cannot be made again", Step::kMakeFolder, EACCES,
       "its folder " + config + "/Harvelund could not be made: no permission to write there"},
      {"full disk", Step::kContent, ENOSPC, "no space is left on the disk"},
      {"read-only file system", Step::kContent, EROFS, "the file system is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::RecordingMessageService messages;
    std::string settings, colours;
    char arg0[] = "zorvat";
    char* argv[] = {arg0, nullptr};
    ProgramMain(1, argv, [&](ZorvatrackApp&) {
      settings = g_Profile->FilePath();
      colours = g_Defaults->colorMapPath;
      // The folder went while the program ran; nothing of the settings is on disk.
      fs::remove_all(dir_ / "Harvelund");
      platform::writer_faults::FailEvery(c.step, c.error);
      return 0;
    });
    platform::writer_faults::FailEvery(c.step, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Settings not saved");
    const std::string& text = messages.shown[0].text;
    for (const std::string& file : {settings, colours})
      EXPECT_NE(text.find(platform::FormatString(platform::files_ids::kCannotWrite, file, c.cause)),
                std::string::npos)
          << text;
    EXPECT_FALSE(fs::exists(settings));
  }
}

// A signal at frame 30 of a 300-frame tracking run stops the run there, as Esc does, and keeps
// what it tracked; the question of the closing then opens outside the run and a click on Yes
// answers it: the file is written and the program ends. A second signal while that question
// waits keeps the work as a new version beside the file saved before.
TEST_F(SessionEnd, ASignalDuringATrackingRunStopsItAndAsksAsExitDoes) {
  WriteStillNoiseBld(dir_ / "run.bld");
  struct Case {
    const char* name;
    int signal;         // 0: the session manager's end, the toolkit's Quit
    bool secondSignal;  // sent while the question waits, in place of the click
  };
  const Case cases[] = {
      {"SIGTERM, Yes clicked", SIGTERM, false},
      {"SIGHUP, Yes clicked", SIGHUP, false},
      {"the session manager's end, Yes clicked", 0, false},
      {"a second SIGTERM while the question waits", SIGTERM, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogMessageService dialogs;  // the question is a real modal dialog
    platform::MessageService* previous = platform::SetMessageService(&dialogs);
    SubObjectSequence* points = nullptr;
    int signalledAt = 0;
    bool asked = false, askedInTheRun = false;
    QTimer watch;
    std::optional<Answerer> answer;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!g_App || !g_App->GetActiveDocument()) return;
      if (!signalledAt && g_App->GetActiveDocument()->CurrentFrame() >= kSignalFrame) {
        signalledAt = g_App->GetActiveDocument()->CurrentFrame();
        if (c.signal) {
          ::kill(::getpid(), c.signal);
        } else {
          QEvent quit(QEvent::Quit);
          QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        }
        answer.emplace([&](QDialog* question) {
          if (asked && c.secondSignal) return;  // it was sent
          asked = true;
          askedInTheRun = platform::StoppableWork::Running();
          question->grab().save(QString(ZORVAT_BUILD_DIR) + "/session_end_run_question.png");
          if (c.secondSignal)
            ::kill(::getpid(), c.signal);
          else
            real_input::Click(question->findChild<QPushButton*>(QString::number(platform::kIdYes)));
        });
      }
    });
    const int result = RunWith(
        "run.bld",
        [&](Resource& doc) {
          points = SetObject(doc);
          if (c.secondSignal) EXPECT_TRUE(doc.ObjectSequences()->SaveAll());
          watch.start(5);
          QTimer::singleShot(0, [&doc] { RunTrackingCommand(doc, track::kToEnd); });
        },
        [&](Resource& doc) {
          EXPECT_FALSE(doc.ObjectSequences()->IsModified());
          EXPECT_LE(doc.CurrentFrame(), signalledAt + kLatestStop) << "the run stopped at once";
          EXPECT_NE(PointWithValue(points, doc.CurrentFrame()), nullptr) << "its frames are kept";
          EXPECT_EQ(PointWithValue(points, kRunFrames), nullptr);
        });
    watch.stop();
    platform::SetMessageService(previous);
    EXPECT_EQ(result, 0) << "the program ended";
    EXPECT_GE(signalledAt, kSignalFrame);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(askedInTheRun) << "the question waited until the run had returned";
    ASSERT_TRUE(fs::exists(dir_ / "run.OS"));
    if (c.secondSignal) {
      ASSERT_TRUE(fs::exists(dir_ / "run_1.OS"));
      EXPECT_NE(ReadAll(dir_ / "run_1.OS"), ReadAll(dir_ / "run.OS"));
    } else {
      EXPECT_FALSE(fs::exists(dir_ / "run_1.OS"));
    }
    fs::remove(dir_ / "run.OS");
    fs::remove(dir_ / "run_1.OS");
  }
}

// A signal while the document plays stops the play as Stop does before the program asks.
TEST_F(SessionEnd, ASignalWhilePlayingStopsThePlayBeforeTheQuestion) {
  WriteStillNoiseBld(dir_ / "run.bld");
  testutil::QuestionService messages;
  messages.answers = {platform::kIdNo};
  bool playingWhenAsked = true;
  messages.whileAsked = {[&] { playingWhenAsked = g_App->DocManager()->Playing(); }};
  int signalledAt = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    Resource* doc = g_App ? g_App->GetActiveDocument() : nullptr;
    if (signalledAt || !doc || doc->CurrentFrame() < 5) return;
    signalledAt = doc->CurrentFrame();
    ::kill(::getpid(), SIGTERM);
  });
  const int result = RunWith(
      "run.bld",
      [&](Resource& doc) {
        SetObject(doc);
        watch.start(5);
        g_App->DocManager()->CmPlayer(player::kPlay);
      },
      nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_GE(signalledAt, 5);
  ASSERT_EQ(messages.Questions(), 1);
  EXPECT_FALSE(playingWhenAsked);
}

// The session manager's request to save comes while a tracking run pumps the events through its
// abort button: the run stops as at Esc, and the question is answered by a click on Yes and by
// Return alike.
TEST_F(SessionEnd, TheSessionManagersRequestDuringARunIsAnsweredByAClickOrReturn) {
  WriteStillNoiseBld(dir_ / "run.bld");
  for (const bool click : {true, false}) {
    SCOPED_TRACE(click ? "click on Yes" : "Return");
    DialogMessageService dialogs;
    platform::MessageService* previous = platform::SetMessageService(&dialogs);
    std::optional<bool> agreed;
    int requestedAt = 0;
    bool answered = false;
    QTimer request;
    QObject::connect(&request, &QTimer::timeout, [&] {
      Resource* doc = g_App ? g_App->GetActiveDocument() : nullptr;
      if (requestedAt || !doc || doc->CurrentFrame() < kSignalFrame) return;
      requestedAt = doc->CurrentFrame();
      agreed = g_App->CommitData(true);
    });
    Answerer answer([&](QDialog* question) {
      answered = true;
      if (click)
        real_input::Click(question->findChild<QPushButton*>(QString::number(platform::kIdYes)));
      else
        real_input::Type(question, "Return", Qt::Key_Return);
    });
    const int result = RunWith(
        "run.bld",
        [&](Resource& doc) {
          SetObject(doc);
          request.start(5);
          QTimer::singleShot(0, [&doc] {
            RunTrackingCommand(doc, track::kToEnd);
            QCoreApplication::exit(0);
          });
        },
        [&](Resource& doc) {
          EXPECT_LE(doc.CurrentFrame(), requestedAt + 1) << "the run stopped at that step";
          doc.ObjectSequences()->SetModified(false);
        });
    platform::SetMessageService(previous);
    EXPECT_EQ(result, 0) << "the question was answered";
    EXPECT_TRUE(answered);
    EXPECT_EQ(agreed, true);
    EXPECT_TRUE(fs::exists(dir_ / "run.OS"));
    fs::remove(dir_ / "run.OS");
  }
}

// A signal while a message or a modal dialog is open: the window goes and the program ends,
// also when the message came before the event loop began (a file named on the command line).
TEST_F(SessionEnd, ASignalWhileAMessageOrADialogIsOpenEndsTheProgram) {
  // One byte more than its description says: "Frame file and description disagree".
  WriteGreyBld(dir_ / "odd.bld");
  std::ofstream(dir_ / "odd.bld", std::ios::binary | std::ios::app) << 'x';
  struct Case {
    const char* name;
    std::string argument;  // the file to open at start
    bool openAbout;        // the About box, once the program runs
  };
  const Case cases[] = {
      {"message at start", (dir_ / "odd.bld").string(), false},
      {"About box", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogMessageService dialogs;
    platform::MessageService* previous = platform::SetMessageService(&dialogs);
    QString shown;
    QElapsedTimer sinceSignal;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QDialog* window = ShownDialog();
      if (!window || sinceSignal.isValid()) return;
      shown = window->windowTitle();
      window->grab().save(QString(ZORVAT_BUILD_DIR) + "/session_end_open_" +
                          QString::number(c.openAbout) + ".png");
      sinceSignal.start();
      ::kill(::getpid(), SIGTERM);
    });
    std::string argument = c.argument;
    char arg0[] = "zorvat";
    char* argv[] = {arg0, argument.data(), nullptr};
    const int result = ProgramMain(argument.empty() ? 1 : 2, argv, [&](ZorvatrackApp& app) {
      watch.start(5);
      QTimer guard;
      guard.setSingleShot(true);
      QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
      guard.start(std::chrono::seconds(90));
      if (c.openAbout) QTimer::singleShot(0, &app, [&app] { app.CmAbout(); });
      return app.Run();
    });
    watch.stop();
    platform::SetMessageService(previous);
    EXPECT_EQ(result, 0) << "the program ended";
    ASSERT_TRUE(sinceSignal.isValid());
    EXPECT_LT(sinceSignal.elapsed(), 30000);
    EXPECT_EQ(shown.toStdString(), c.openAbout ? "Info" : "Frame file and description disagree");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// A checkpoint of the session (a save that may not ask) keeps the work as a new version and
// leaves the program as it was: later messages show in windows, and the next Exit asks about
// the work done since.
TEST_F(SessionEnd, ACheckpointLeavesTheProgramAsking) {
  testutil::QuestionService messages;
  messages.answers = {platform::kIdYes};
  bool unattendedAfter = true;
  platform::MessageService* serviceAfter = nullptr;
  const int result = RunTracked(
      true,
      [&] {
        EXPECT_TRUE(g_App->CommitData(false));
        unattendedAfter = g_App->Unattended();
        serviceAfter = platform::GetMessageService();
        Track(*g_App->GetActiveDocument(), 30.0f);  // work after the checkpoint
        QTimer::singleShot(0, [] { g_App->CmExit(); });
      },
      [](Resource& doc) { EXPECT_FALSE(doc.ObjectSequences()->IsModified()); });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(unattendedAfter);
  EXPECT_EQ(serviceAfter, &messages) << "messages are shown as before";
  ASSERT_EQ(messages.Questions(), 1) << "Exit asked";
  EXPECT_EQ(messages.shown[0].caption, "Unsaved object sequence");
  ASSERT_TRUE(fs::exists(dir_ / "walk_1.OS")) << "the checkpoint's version";
  EXPECT_FALSE(fs::exists(dir_ / "walk_2.OS")) << "Exit saved into it, asked";
}

// Another program holds the settings file's lock and is stopped (Ctrl+Z in its terminal): the
// end of the program waits for it once, about a second, and tells it in one message naming the
// file and the holder; only when a setting was changed does the message say changes are lost.
TEST_F(SessionEnd, AStoppedLockHolderCostsOneWaitAtTheEnd) {
  using std::chrono::steady_clock;
  struct Case {
    const char* name;
    bool firstRun;  // the file holds no keys yet
    bool change;    // a setting changed while the program ran
    bool message;   // a message follows
  };
  const Case cases[] = {
      {"nothing changed, every key there", false, false, false},
      {"nothing changed, first run", true, false, true},
      {"a setting changed", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "Harvelund");
    char arg0[] = "zorvat";
    char* argv[] = {arg0, nullptr};
    if (!c.firstRun) ProgramMain(1, argv, [](ZorvatrackApp&) { return 0; });  // every key written
    fs::create_directories(SettingsFile().parent_path());
    std::ofstream(SettingsFile(), std::ios::app).flush();
    const std::string before = ReadAll(SettingsFile());

    // The child only calls what is safe after a fork of a program with threads.
    const std::string settings = SettingsFile().string();
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
      const int fd = ::open(settings.c_str(), O_RDONLY);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      ::raise(SIGSTOP);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the holder took the lock and stopped";

    platform::RecordingMessageService messages;
    steady_clock::time_point endBegan;
    ProgramMain(1, argv, [&](ZorvatrackApp&) {
      if (c.change) g_Defaults->markWidth = 9;
      endBegan = steady_clock::now();
      return 0;
    });
    const auto ending = steady_clock::now() - endBegan;
    ::kill(holder, SIGKILL);
    ::waitpid(holder, &status, 0);

    // One wait of a second; a wait for each key took four seconds and more.
    EXPECT_LT(ending, std::chrono::seconds(3));
    EXPECT_EQ(ReadAll(SettingsFile()), before) << "the file is left as it was";
    ASSERT_EQ(messages.shown.size(), c.message ? 1u : 0u);
    if (!c.message) continue;
    const std::string& text = messages.shown[0].text;
    EXPECT_NE(text.find(SettingsFile().string()), std::string::npos) << text;
    EXPECT_NE(text.find("(process " + std::to_string(holder) + ")"), std::string::npos) << text;
    EXPECT_EQ(text.find("Changed settings are not saved") != std::string::npos, c.change) << text;
  }
}

}  // namespace
