/*
 * Two dialogs that set up and then run the colour reduction of a sequence, sharing the settings
 * held by ColReduceSettingsInUse(). SetupColReduceDlg fills three whole-number fields and two
 * method buttons from its model_. On closing, it stores what the model accepts into those shared
 * settings. When the model needs no choice, Execute stores the model's settings without showing
 * anything. ColReduceDlg reads the settings when it runs, so the setup must come first; it shows
 * the file, the current task and a percentage bar, runs the reduction from inside its own event
 * loop and ends with kOk once it returns.
 */
#include "sequences/ui/colreducedlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>

#include <iterator>
#include <optional>

#include "base/ui/wholefield.h"

#include "platform/strings.h"
#include "sequences/framesequence.h"
#include "sequences/sequences_ids.h"

namespace {

using platform::ControlKind;
constexpr int kMethodGroup = 1;
constexpr int kOk = 1;
constexpr int kIntro = 20137;  // the explaining text
constexpr int kIntroWidth = 360;
constexpr char kTitle[] = "Color Reduction";

const platform::ControlSpec kSetupControls[] = {
    {kIntro, ControlKind::kLabel,
     "The document contains true color sequences that must be reduced to 256 colors. Specify the "
     "frames that shall be used for generating a histogram:",
     0, 0, 1, 3},
    {0, ControlKind::kLabel, "&From Frame", 1, 0},
    {seqid::kColReduceFrom, ControlKind::kEdit, "", 1, 1},
    {0, ControlKind::kLabel, "&to Frame", 2, 0},
    {seqid::kColReduceTo, ControlKind::kEdit, "", 2, 1},
    {0, ControlKind::kLabel, "&every", 3, 0},
    {seqid::kColReduceEvery, ControlKind::kEdit, "", 3, 1},
    {0, ControlKind::kLabel, " Frame", 3, 2},
    {0, ControlKind::kGroupBox, "", 4, 0, 2, 3},
    {seqid::kColReducePopularity, ControlKind::kRadioButton, "&Popularity Alg.", 4, 0, 1, 1,
     kMethodGroup},
    {seqid::kColReduceMedianCut, ControlKind::kRadioButton, "&Median Cut", 5, 0, 1, 1,
     kMethodGroup},
    {kOk, ControlKind::kDefPushButton, "OK", 6, 1},
    {platform::kIdHelp, ControlKind::kPushButton, "Help", 6, 2},
};

const platform::ControlSpec kProgressControls[] = {
    {0, ControlKind::kLabel, "File:", 0, 0},
    {seqid::kColReduceFileName, ControlKind::kLabel, "", 0, 1},
    {seqid::kColReduceTask, ControlKind::kLabel, "", 1, 0, 1, 2},
    {seqid::kColReduceGauge, ControlKind::kLabel, "", 2, 0, 1, 2},
};

QString Text(int id) { return QString::fromUtf8(platform::LoadString(id).data()); }

}  // namespace

SetupColReduceDlg::SetupColReduceDlg(QWidget* parent, int frames)
    : TableDialog(parent, kTitle, kSetupControls), model_(frames, ColReduceSettingsInUse().method) {
  SetHelpContext(seqid::kColReduceHelpContext);
  // The long explanation wraps instead of widening the dialog to one line.
  auto* intro = ControlAs<QLabel>(kIntro);
  intro->setWordWrap(true);
  intro->setMinimumWidth(kIntroWidth);
  const ColReduceSettings& s = model_.Settings();
  const struct {
    int id, value;
  } fields[] = {{seqid::kColReduceFrom, s.from},
                {seqid::kColReduceTo, s.to},
                {seqid::kColReduceEvery, s.every}};
  // Frames lie within the document; every is at least 1.
  const char* names[] = {"From Frame", "to Frame", "every"};
  // With 0 frames the upper bound is still 1, so each field accepts only 1; with 120 frames each
  // accepts 1 through 120.
  for (std::size_t i = 0; i < std::size(fields); ++i)
    WholeField::Govern(ControlAs<QLineEdit>(fields[i].id), names[i], 1, std::max(frames, 1),
                       fields[i].value);
  // Exactly one method button ends up checked: any method other than popularity checks Median Cut.
  const bool popularity = s.method == ColReduceMethod::kPopularity;
  ControlAs<QRadioButton>(seqid::kColReducePopularity)->setChecked(popularity);
  ControlAs<QRadioButton>(seqid::kColReduceMedianCut)->setChecked(!popularity);
}

int SetupColReduceDlg::Execute() {
  // With nothing to choose, the model's settings become the settings in use and the caller gets
  // kOk as if OK had been pressed.
  if (!model_.NeedsChoice()) {
    ColReduceSettingsInUse() = model_.Settings();
    return kOk;
  }
  return TableDialog::Execute();
}

bool SetupColReduceDlg::CanClose() {
  int typed[3];
  const int ids[] = {seqid::kColReduceFrom, seqid::kColReduceTo, seqid::kColReduceEvery};
  for (int i = 0; i < 3; ++i) {
    // A field for which Take yields no value stops the loop and keeps the dialog open; nothing is
    // stored until all three fields yield a value.
    const std::optional<int> value = WholeField::Of(ControlAs<QLineEdit>(ids[i]))->Take();
    if (!value) return false;
    typed[i] = *value;
  }
  const bool popularity = ControlAs<QRadioButton>(seqid::kColReducePopularity)->isChecked();
  // What the model's Accept returns is stored, not the typed numbers themselves.
  ColReduceSettingsInUse() =
      model_.Accept(typed[0], typed[1], typed[2],
                    popularity ? ColReduceMethod::kPopularity : ColReduceMethod::kMedianCut);
  return true;
}

ColReduceDlg::ColReduceDlg(QWidget* parent, FrameSequence& sequence)
    : TableDialog(parent, kTitle, kProgressControls),
      sequence_(sequence),
      gauge_(new QProgressBar(this)) {
  ControlAs<QLabel>(seqid::kColReduceFileName)
      ->setText(QString::fromStdString(sequence.GetFileName().Path()));
  ControlAs<QLabel>(seqid::kColReduceTask)->setText(Text(seqid::kColReduceHistogramTask));
  // The bar counts percent, 0 to 100, the unit Run's progress callback passes on.
  gauge_->setRange(0, 100);
  gauge_->setFormat("%p%");
  gauge_->setValue(0);
  // The progress bar takes the place of the empty label laid out for kColReduceGauge.
  ReplaceControl(seqid::kColReduceGauge, gauge_);
}

int ColReduceDlg::Execute() {
  // The first event the dialog's own loop handles: by then it is on the screen.
  QTimer::singleShot(0, this, [this] { Run(); });
  return TableDialog::Execute();
}

void ColReduceDlg::Run() {
  auto* task = ControlAs<QLabel>(seqid::kColReduceTask);
  ReduceSequenceColors(
      sequence_, ColReduceSettingsInUse(), ColReduceOneFrameOnly(),
      [task](int id) {
        task->setText(Text(id));
        // Run keeps the event loop busy until the reduction returns, so the label is painted at
        // once rather than when the loop next runs.
        task->repaint();
      },
      [this](int percent) {
        // An unchanged percentage skips the immediate repaint that would otherwise follow every
        // report.
        if (percent == gauge_->value()) return;
        gauge_->setValue(percent);
        gauge_->repaint();
      });
  // Reached only after ReduceSequenceColors returns; the dialog then ends with kOk.
  EndDialog(kOk);
}
