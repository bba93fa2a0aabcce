// Window > Close All with documents whose work is unsaved: every document is asked before any
// window closes, so a Cancel leaves every document and analysis window where and as it was.

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/ui/anlwinlayout.h"
#include "app/mydocmanager.h"
#include "app/resource.h"
#include "app/ui/mdiclient.h"
#include "common/program_fixture.h"
#include "objects/docaccess.h"
#include "objects/objects_ids.h"
#include "objects/resobjseq.h"
#include "objects/subobjseq.h"
#include "platform/commands.h"
#include "platform/message_service.h"
#include "sequences/framesequence.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 80, kHeight = 60, kFrames = 12;
constexpr int kCloseAll = 24365, kAnalyzeXt = 25301;

void WriteGreyBld(const fs::path& bld) {
  std::ofstream out(bld, std::ios::binary);
  out << std::string(static_cast<std::size_t>(kWidth) * kHeight * kFrames, '\x50');
  fs::path dsc = bld;
  dsc.replace_extension(".dsc");
  std::ofstream(dsc) << "RESOLUTION:" << kWidth << "x" << kHeight << "\nFRAMES/S:25\nFRAMES:"
                     << kFrames << "\nCOLORSPACE:GREY\n";
}

class CloseAll : public ProgramTest {
 protected:
  bool Command(int id) { return platform::RouteCommand(app_->Chain(), id); }
  // A document with one tracked object, not saved, and an analysis window of it.
  Resource* OpenTracked(const char* name) {
    WriteGreyBld(dir_ / name);
    Resource* doc = app_->DocManager()->LoadDocument(FileName((dir_ / name).string()));
    if (!doc) return nullptr;
    ResObjectSequence* s = doc->ObjectSequences()->NewSequence(seqflag::kNewSequence);
    SubObjectSequences& subs = objdoc::SubsOf(*doc->Sequence(0));
    SubObjectSequence* sub = subs.Find(s->number) ? subs.Find(s->number) : subs.Add(s->number);
    for (int f = 1; f <= kFrames; ++f) sub->AddPoint(f, 10.0f + f, 20.0f + f);
    doc->RecalcObjectSequences(0);
    doc->UpdateAnalysisWindows(s);
    Command(kAnalyzeXt);
    QCoreApplication::processEvents();
    return doc;
  }
  std::vector<std::pair<QMdiSubWindow*, QRect>> Windows() {
    std::vector<std::pair<QMdiSubWindow*, QRect>> all;
    for (QMdiSubWindow* w : app_->MDIClient()->subWindowList()) all.push_back({w, w->geometry()});
    return all;
  }

  platform::RecordingMessageService messages_;
};

TEST_F(CloseAll, CancelLeavesEveryWindowAndTheOtherAnswersCloseThemAll) {
  app_->InitInstance();
  app_->MainWindow()->resize(1200, 800);
  for (const int last : {platform::kIdCancel, platform::kIdNo, platform::kIdYes}) {
    SCOPED_TRACE(last);
    Resource* first = OpenTracked("first.bld");
    Resource* second = OpenTracked("second.bld");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const auto before = Windows();
    ASSERT_EQ(before.size(), 4u) << "two documents, each with an analysis window";
    messages_.shown.clear();
    // The first document asked is saved without its objects; the second gives the answer.
    messages_.answers = {platform::kIdNo, last};
    ASSERT_TRUE(Command(kCloseAll));
    QCoreApplication::processEvents();
    ASSERT_EQ(messages_.shown.size(), 2u);
    EXPECT_EQ(messages_.shown[0].caption, "Unsaved object sequence");
    if (last == platform::kIdCancel) {
      EXPECT_EQ(Windows(), before) << "every window stays, in its place";
      messages_.answers = {platform::kIdNo, platform::kIdNo};
      Command(kCloseAll);
      QCoreApplication::processEvents();
    }
    EXPECT_TRUE(app_->MDIClient()->subWindowList().isEmpty());
    EXPECT_EQ(fs::exists(dir_ / "first.OS") || fs::exists(dir_ / "second.OS"),
              last == platform::kIdYes);
    // Closing the windows asks nothing more; after the Cancel only the second document was
    // asked again (the first one's No stands).
    EXPECT_EQ(messages_.shown.size(), last == platform::kIdCancel ? 3u : 2u);
    fs::remove(dir_ / "first.OS");
    fs::remove(dir_ / "second.OS");
  }
}

}  // namespace
