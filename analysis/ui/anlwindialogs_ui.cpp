/*
 * Builds the analysis window's three table-driven dialogs (coordinate choice, display style,
 * polynomial order), the line-style palette beside the style dialog, and the cancellable progress
 * box for gap interpolation. Each dialog is a TableDialog made from a list of ControlSpec rows.
 * Its constructor copies a transfer record into the controls, and CanClose checks the controls and
 * writes them back. The Run functions give each dialog a copy of the caller's record and copy it
 * back only when Execute returns 1. The palette is a tool window parented to the style dialog and
 * calls its SetLineStyle directly. MakeGapProgress hands out the progress box behind the
 * GapProgress interface.
 */
#include "analysis/ui/anlwindialogs_ui.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/analysis_ids.h"
#include "analysis/series/gapnetwork.h"
#include "base/messages.h"
#include "base/ui/decimalfield.h"
#include "platform/termination.h"
#include "platform/ui/drawnpicture.h"

namespace {

using platform::ControlKind;
using platform::ControlSpec;

// Message ids. kInputFailure goes first to ErrorMessage and DecimalField; the other two are the
// message that asks for an integer or a real value.
constexpr int kInputFailure = 32013, kEnterInteger = 32014, kEnterReal = 32015;
// The picture of a line style, in the pane's buttons and the dialog.
constexpr QSizeF kLineStylePicture(48, 24);

// The Coordinates dialog: one box per group, the buttons of all boxes exclusive.
std::vector<ControlSpec> CoordinateControls() {
  // Captions indexed by CoordinateButton::group; entry g of kPlace below must be the box for entry
  // g here.
  static const char* const kGroups[] = {"Place",     "Angle",     "Angle(XY)", "Angle(XZ)",
                                        "Angle(YZ)", "Distances", "Velocity",  "Acceleration"};
  // Row and column of each group's box.
  constexpr int kPlace[][2] = {{0, 0}, {0, 1}, {0, 2}, {5, 1}, {5, 2}, {5, 0}, {10, 0}, {10, 1}};
  // Each box has its caption row plus one row per button of its group, so rows starts at 1. A
  // group of three buttons gives a four-row box whose buttons fill rows kPlace+1 to kPlace+3.
  std::vector<ControlSpec> controls;
  for (int g = 0; g < 8; ++g) {
    int rows = 1;
    for (const CoordinateButton& b : CoordinateButtons()) rows += b.group == g;
    controls.push_back({0, ControlKind::kGroupBox, kGroups[g], kPlace[g][0], kPlace[g][1], rows, 1});
    int row = kPlace[g][0] + 1;
    for (const CoordinateButton& b : CoordinateButtons())
      if (b.group == g)
        controls.push_back({b.id, ControlKind::kRadioButton, b.text, row++, kPlace[g][1], 1, 1, 1});
  }
  // OK carries id 1, and the Run functions below accept only when Execute() returns 1.
  controls.push_back({1, ControlKind::kDefPushButton, "OK"});
  controls.push_back({2, ControlKind::kPushButton, "Cancel"});
  controls.push_back({platform::kIdHelp, ControlKind::kPushButton, "Help"});
  return controls;
}

// The Fit/Not Fit radios carry group 1 and the grid radios group 2, so each set is exclusive on
// its own. The grid ids 22227 to 22229 must stay consecutive, because the dialog computes them as
// 22227 plus the grid value.
const ControlSpec kDisplayControls[] = {
    {0, ControlKind::kGroupBox, "Number of Decimal Places", 0, 0, 3, 2},
    {0, ControlKind::kLabel, "Ordinate:", 1, 0},
    {22303, ControlKind::kEdit, "", 1, 1},
    {0, ControlKind::kLabel, "Abscissa:", 2, 0},
    {22300, ControlKind::kEdit, "", 2, 1},
    {0, ControlKind::kGroupBox, "Sizing", 3, 0, 3, 2},
    {0, ControlKind::kLabel, "Vertical:", 4, 0},
    {22304, ControlKind::kEdit, "", 4, 1},
    {0, ControlKind::kLabel, "Horizontal:", 5, 0},
    {22305, ControlKind::kEdit, "", 5, 1},
    {0, ControlKind::kGroupBox, "Display in Frame", 6, 0, 3, 2},
    {23209, ControlKind::kRadioButton, "&Fit", 7, 0, 1, 1, 1},
    {23210, ControlKind::kRadioButton, "&Not Fit", 8, 0, 1, 1, 1},
    {0, ControlKind::kGroupBox, "Style and Width", 0, 2, 3, 1},
    {23211, ControlKind::kPicture, "", 1, 2},
    {23214, ControlKind::kPushButton, "&Change ...", 2, 2},
    {0, ControlKind::kGroupBox, "Grid", 3, 2, 4, 1},
    {22227, ControlKind::kRadioButton, "&No", 4, 2, 1, 1, 2},
    {22228, ControlKind::kRadioButton, "&Large", 5, 2, 1, 1, 2},
    {22229, ControlKind::kRadioButton, "&Small", 6, 2, 1, 1, 2},
    {1, ControlKind::kDefPushButton, "OK"},
    {2, ControlKind::kPushButton, "Cancel"},
    {platform::kIdHelp, ControlKind::kPushButton, "Help"},
};

// Here the id-1 default button is labelled Start, so Execute() returns 1 when the approximation is
// to run.
const ControlSpec kOrderControls[] = {
    {0, ControlKind::kLabel, "Order:", 0, 0},
    {22306, ControlKind::kEdit, "", 0, 1},
    {1, ControlKind::kDefPushButton, "Start"},
    {2, ControlKind::kPushButton, "Cancel"},
    {platform::kIdHelp, ControlKind::kPushButton, "Help"},
};

// Reads the text of control id as a line edit, so id must name a kEdit row.
QString Text(platform::TableDialog& d, int id) { return d.ControlAs<QLineEdit>(id)->text(); }

// Refuses a field whose text fails the check, with the validator's message; the field gets the
// focus.
bool Check(platform::TableDialog& d, int id, bool ok, int message) {
  if (ok) return true;
  ErrorMessage(kInputFailure, message);
  d.ControlAs<QLineEdit>(id)->setFocus();
  return false;
}

// The palette of line styles beside the display-style dialog.
class LinienAngeben : public QWidget {
 public:
  // Offers only the styles LineStyleOffered admits for markerAllowed. Buttons stack downward in
  // list order within the column given by item.column.
  LinienAngeben(DarstArtAngeben* dialog, bool markerAllowed)
      : QWidget(dialog, Qt::Tool) {
    setObjectName("LinienAngeben");
    auto* grid = new QGridLayout(this);
    // rows[c] is the next free row of column c. item.column indexes it directly while the grid
    // column is item.column - 1, so item.column must stay below 4.
    int rows[4] = {};
    for (const LineStyleItem& item : LineStyleItems()) {
      if (!LineStyleOffered(item, markerAllowed)) continue;
      auto* button = new QToolButton(this);
      // The object name holds the style's command number, which the click handler compares to find
      // the button to check.
      button->setObjectName(QString::number(item.command));
      button->setIcon(LineStyleIcon(item));
      button->setIconSize(kLineStylePicture.toSize());
      button->setCheckable(true);
      grid->addWidget(button, rows[item.column]++, item.column - 1);
      const LineStyleItem* picked = &item;
      // A click sets the dialog's style at once and then checks only the button whose command
      // matches, so the palette acts as one radio group.
      connect(button, &QToolButton::clicked, this, [this, dialog, picked] {
        dialog->SetLineStyle(*picked);
        for (auto* b : findChildren<QToolButton*>())
          b->setChecked(b->objectName().toInt() == picked->command);
      });
    }
  }
};

// Open builds a new application-modal box each time, and Step updates it and pumps events. Close
// destroys the box and returns its last position, which a caller can pass to the next Open. Step
// before Open, or after Close, returns true and does nothing.
class AbbruchGauge : public GapProgress {
 public:
  explicit AbbruchGauge(QWidget* parent) : parent_(parent) {}
  void Open(const std::string& caption, int x, int y) override {
    box_ = std::make_unique<QDialog>(parent_);
    box_->setObjectName("24227");
    box_->setWindowTitle(QString::fromStdString(caption));
    box_->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(box_.get());
    gauge_ = new QProgressBar(box_.get());
    gauge_->setObjectName("208");
    gauge_->setRange(0, 100);
    gauge_->setFormat("%p%");
    gauge_->setMinimumSize(200, 34);
    layout->addWidget(gauge_);
    auto* cancel = new QPushButton("Cancel", box_.get());
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    // Cleared on each Open so that a Cancel from an earlier run does not stop this one.
    aborted_ = false;
    QObject::connect(cancel, &QPushButton::clicked, box_.get(), [this] {
      aborted_ = true;
      box_->hide();
    });
    // A negative x leaves placement to Qt. Close returns {-1, -1} when there was no box, so
    // passing that back gives default placement.
    if (x >= 0) box_->move(x, y);
    box_->show();
  }
  bool Step(int done, int total) override {
    if (!box_) return true;
    // Negative counts are clamped to 0 before the unsigned cast, so done = -5 becomes 0 instead of
    // wrapping to a huge value.
    gauge_->setValue(GaugePercent(static_cast<unsigned>(std::max(done, 0)),
                                  static_cast<unsigned>(std::max(total, 0))));
    gauge_->repaint();
    // Only the box takes input meanwhile: it is application-modal.
    QCoreApplication::processEvents();
    // False tells the caller to stop: Cancel was pressed or the platform asked for a stop.
    return !aborted_ && !platform::StopRequested();
  }
  std::pair<int, int> Close() override {
    if (!box_) return {-1, -1};
    const QPoint at = box_->pos();
    box_.reset();
    return {at.x(), at.y()};
  }

 private:
  QWidget* parent_;
  std::unique_ptr<QDialog> box_;
  QProgressBar* gauge_ = nullptr;
  bool aborted_ = false;
  platform::StoppableWork work_;  // the interpolation, while the gauge lives
};

}  // namespace

QIcon LineStyleIcon(const LineStyleItem& item) {
  return platform::DrawnIcon(
      [item](QPainter& p, bool) {
        p.fillRect(QRectF(QPointF(0, 0), kLineStylePicture), Qt::white);
        static const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                               Qt::DashDotLine, Qt::DashDotDotLine};
        QPen pen(Qt::black, item.width, kStyles[std::min(item.penStyle, 4u)]);
        p.setPen(pen);
        if (item.connect) {
          p.drawLine(4, 12, 44, 12);
        } else {
          p.setBrush(Qt::black);
          for (int x = 6; x < 44; x += 9) {
            if (item.marker)
              p.drawRect(x - 2, 10, 5, 5);
            else
              p.drawEllipse(QPointF(x, 12), item.width * 0.7, item.width * 0.7);
          }
        }
      },
      kLineStylePicture);
}

// transfer_.states is indexed in the order of CoordinateButtons(), and any nonzero state checks
// its button.
KoordAngeben::KoordAngeben(QWidget* parent, CoordinateTransfer& transfer)
    : TableDialog(parent, "Coordinates (Ordinate)", CoordinateControls()), transfer_(transfer) {
  SetHelpContext(35012);
  const auto buttons = CoordinateButtons();
  for (std::size_t i = 0; i < buttons.size(); ++i)
    ControlAs<QRadioButton>(buttons[i].id)->setChecked(transfer_.states[i] != 0);
}

// Writes 1 or 0 per button in the same order; this dialog never refuses to close.
bool KoordAngeben::CanClose() {
  const auto buttons = CoordinateButtons();
  for (std::size_t i = 0; i < buttons.size(); ++i)
    transfer_.states[i] = ControlAs<QRadioButton>(buttons[i].id)->isChecked() ? 1 : 0;
  return true;
}

// The decimals fields take one character (0 to 9). The scale factors are kept as strings of up to
// 11 characters. The grid value is clamped to 0..2 before it picks a radio, so an out-of-range
// value selects No or Small.
DarstArtAngeben::DarstArtAngeben(QWidget* parent, DisplayStyleTransfer& transfer, int kind)
    : TableDialog(parent, "Display Style of all Curves", kDisplayControls),
      transfer_(transfer),
      kind_(kind) {
  SetHelpContext(35013);
  ControlAs<QLineEdit>(22303)->setMaxLength(1);
  ControlAs<QLineEdit>(22300)->setMaxLength(1);
  ControlAs<QLineEdit>(22304)->setMaxLength(11);
  ControlAs<QLineEdit>(22305)->setMaxLength(11);
  ControlAs<QLineEdit>(22303)->setText(QString::number(transfer_.ordinateDecimals));
  ControlAs<QLineEdit>(22300)->setText(QString::number(transfer_.abscissaDecimals));
  ControlAs<QLineEdit>(22304)->setText(QString::fromStdString(transfer_.verticalFactor));
  ControlAs<QLineEdit>(22305)->setText(QString::fromStdString(transfer_.horizontalFactor));
  // These fields have their own refusal, which asks for a point.
  DecimalField::Govern(ControlAs<QLineEdit>(22304), "Vertical", {kInputFailure, kEnterReal});
  DecimalField::Govern(ControlAs<QLineEdit>(22305), "Horizontal", {kInputFailure, kEnterReal});
  ControlAs<QRadioButton>(transfer_.fit ? 23209 : 23210)->setChecked(true);
  ControlAs<QRadioButton>(22227 + std::clamp(transfer_.grid, 0, 2))->setChecked(true);
  // toggled fires for the button switching off as well as the one switching on, so both are
  // connected. The two calls that follow set the initial field state and picture.
  for (int id : {23209, 23210})
    connect(ControlAs<QRadioButton>(id), &QRadioButton::toggled, this, [this] { ShowFitChoice(); });
  ShowFitChoice();
  ShowStyle();
}

DarstArtAngeben::~DarstArtAngeben() = default;

// The sizing factors can be edited only while Not Fit is chosen.
void DarstArtAngeben::ShowFitChoice() {
  const bool fit = ControlAs<QRadioButton>(23209)->isChecked();
  ControlAs<QLineEdit>(22304)->setEnabled(!fit);
  ControlAs<QLineEdit>(22305)->setEnabled(!fit);
}

// Shows the palette picture that matches the current style, or an empty icon when no palette entry
// matches.
void DarstArtAngeben::ShowStyle() {
  const CurveStyleValues& s = transfer_.style;
  const LineStyleItem* item = MatchingLineStyle(s.width, s.penStyle, s.connect, s.marker);
  if (auto* picture = ControlAs<QLabel>(23211))
    platform::ShowPicture(picture, item ? LineStyleIcon(*item) : QIcon(),
                          kLineStylePicture.toSize());
}

// Writes straight into transfer_, which is the copy that RunDisplayStyleDialog made.
void DarstArtAngeben::SetLineStyle(const LineStyleItem& item) {
  transfer_.style = {item.width, item.penStyle, item.connect, item.marker};
  ShowStyle();
}

// Only the Change button is handled. The palette is made once and placed 8 pixels right of the
// dialog's top-right corner; later clicks only show and raise it. Markers are offered unless kind
// lies in kDistance..kLastAngle.
void DarstArtAngeben::OnCommand(int id) {
  if (id != 23214) return;
  if (!palette_) {
    const bool markerAllowed = kind_ < quantity::kDistance || kind_ > quantity::kLastAngle;
    palette_ = new LinienAngeben(this, markerAllowed);
    palette_->move(frameGeometry().topRight() + QPoint(8, 0));
  }
  palette_->show();
  palette_->raise();
}

// Checks the decimal places first, each an integer from 0 to 9, and moves focus to the field that
// fails. The factors are checked only under Not Fit, through DecimalField's own refusal. Under Fit
// they are copied unchecked. The fields are written only after every check passes.
bool DarstArtAngeben::CanClose() {
  if (!Check(*this, 22303, IsIntegerInRange(Text(*this, 22303).toStdString(), 0, 9), kEnterInteger) ||
      !Check(*this, 22300, IsIntegerInRange(Text(*this, 22300).toStdString(), 0, 9), kEnterInteger))
    return false;
  const bool fit = ControlAs<QRadioButton>(23209)->isChecked();
  auto take = [this](int id) { return DecimalField::Of(ControlAs<QLineEdit>(id))->Take(); };
  if (!fit && (!take(22304) || !take(22305))) return false;
  transfer_.ordinateDecimals = Text(*this, 22303).toInt();
  transfer_.abscissaDecimals = Text(*this, 22300).toInt();
  transfer_.verticalFactor = Text(*this, 22304).toStdString();
  transfer_.horizontalFactor = Text(*this, 22305).toStdString();
  transfer_.fit = fit;
  // The grid takes the index of whichever radio is checked; with none checked it keeps its
  // previous value.
  for (int g = 0; g < 3; ++g)
    if (ControlAs<QRadioButton>(22227 + g)->isChecked()) transfer_.grid = g;
  return true;
}

OrdnAngeben::OrdnAngeben(QWidget* parent, int order)
    : TableDialog(parent, "Polynom Approximation", kOrderControls), order_(order) {
  SetHelpContext(35017);
  auto* edit = ControlAs<QLineEdit>(22306);
  edit->setMaxLength(2);
  edit->setText(QString::number(order));
}

// Accepts 0 to 99, the range the two-character field allows. order_ changes only when the dialog
// closes with acceptance.
bool OrdnAngeben::CanClose() {
  if (!Check(*this, 22306, IsIntegerInRange(Text(*this, 22306).toStdString(), 0, 99),
             kEnterInteger))
    return false;
  order_ = Text(*this, 22306).toInt();
  return true;
}

// The dialog edits a copy, so Cancel or Help leaves transfer unchanged.
bool RunCoordinatesDialog(QWidget* parent, CoordinateTransfer& transfer) {
  CoordinateTransfer copy = transfer;
  KoordAngeben dialog(parent, copy);
  if (dialog.Execute() != 1) return false;
  transfer = copy;
  return true;
}

bool RunDisplayStyleDialog(QWidget* parent, DisplayStyleTransfer& transfer, int kind) {
  // The palette changes the copy at once; Cancel leaves the caller's record as it was.
  DisplayStyleTransfer copy = transfer;
  DarstArtAngeben dialog(parent, copy, kind);
  if (dialog.Execute() != 1) return false;
  transfer = copy;
  return true;
}

// Cancel gives nullopt; otherwise the order accepted in CanClose.
std::optional<int> RunOrderDialog(QWidget* parent, int order) {
  OrdnAngeben dialog(parent, order);
  if (dialog.Execute() != 1) return std::nullopt;
  return dialog.Order();
}

std::unique_ptr<GapProgress> MakeGapProgress(QWidget* parent) {
  return std::make_unique<AbbruchGauge>(parent);
}
