/*
 * Builds a modal dialog that edits one object sequence's description, colour, tracked and
 * displayed flags, search-area limits, marker style and size, and tracking algorithm. The
 * constructor copies the sequence's values from objpanel::ValuesOf into the controls laid out from
 * kControls. Values reads the controls back over a fresh copy of those same values, so any value
 * without a control keeps what the sequence holds. CanClose first makes the four numeric fields
 * accept their text and only then writes everything through objpanel::ApplyValues. EditSequence
 * runs the dialog and refreshes the document after OK.
 */
#include "objects/ui/editobjseqdlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>

#include "base/document.h"
#include "base/ui/colorbox.h"
#include "base/ui/wholefield.h"
#include "objects/resobjseq.h"
#include "objects/ui/qtcanvas.h"
#include "platform/message_service.h"
#include "platform/ui/drawnpicture.h"

namespace {

using platform::ControlKind;

// Control ids. The nine marker-style buttons use kFirstStyle onward and the algorithm buttons use
// kFirstAlgorithm onward, so a button's index is its id minus the base; for example,
// kFirstAlgorithm + 2 is the third algorithm. The style range ends at kFirstStyle + 8, below
// kFirstAlgorithm.
constexpr int kDocument = 20401, kColour = 20402, kName = 20403, kTracked = 20404,
              kDisplayed = 20405, kHorizontal = 20406, kVertical = 20407, kWidth = 20408,
              kHeight = 20409, kFirstStyle = 20410, kFirstAlgorithm = 20431;
constexpr int kHelpContext = 35007;
// Side in pixels of each marker icon; the marker is drawn at its centre, 8,8.
constexpr int kMarkerIcon = 16;

// The numbers after each text place the control in the grid. Entries with id 0 are labels and
// group boxes that are never looked up. As their last value, the radio buttons carry 1 for the
// nine marker styles and 2 for the four algorithms.
const platform::ControlSpec kControls[] = {
    {kDocument, ControlKind::kLabel, "", 0, 0, 1, 6},
    {0, ControlKind::kLabel, "&Description:", 1, 0},
    {kName, ControlKind::kEdit, "", 1, 1, 1, 4},
    {kColour, ControlKind::kPushButton, "", 1, 5},
    {kTracked, ControlKind::kCheckBox, "is &tracked", 2, 0, 1, 2},
    {kDisplayed, ControlKind::kCheckBox, "is d&isplayed", 2, 2, 1, 2},
    {0, ControlKind::kGroupBox, "Search area", 3, 0, 3, 3},
    {0, ControlKind::kLabel, "H&orizontal:", 4, 0},
    {kHorizontal, ControlKind::kEdit, "", 4, 1},
    {0, ControlKind::kLabel, "&Vertical:", 5, 0},
    {kVertical, ControlKind::kEdit, "", 5, 1},
    {0, ControlKind::kGroupBox, "Algorithm", 3, 3, 5, 3},
    {kFirstAlgorithm, ControlKind::kRadioButton, "&SSD-Correlation", 4, 3, 1, 3, 2},
    {kFirstAlgorithm + 1, ControlKind::kRadioButton, "&Cross Correlation", 5, 3, 1, 3, 2},
    {kFirstAlgorithm + 2, ControlKind::kRadioButton, "&TextureTracking", 6, 3, 1, 3, 2},
    {kFirstAlgorithm + 3, ControlKind::kRadioButton, "&Manual", 7, 3, 1, 3, 2},
    {0, ControlKind::kGroupBox, "Marker", 8, 0, 4, 6},
    {kFirstStyle + 0, ControlKind::kRadioButton, "", 9, 0, 1, 1, 1},
    {kFirstStyle + 1, ControlKind::kRadioButton, "", 9, 1, 1, 1, 1},
    {kFirstStyle + 2, ControlKind::kRadioButton, "", 9, 2, 1, 1, 1},
    {kFirstStyle + 3, ControlKind::kRadioButton, "", 9, 3, 1, 1, 1},
    {kFirstStyle + 4, ControlKind::kRadioButton, "", 9, 4, 1, 1, 1},
    {kFirstStyle + 5, ControlKind::kRadioButton, "", 10, 0, 1, 1, 1},
    {kFirstStyle + 6, ControlKind::kRadioButton, "", 10, 1, 1, 1, 1},
    {kFirstStyle + 7, ControlKind::kRadioButton, "", 10, 2, 1, 1, 1},
    {kFirstStyle + 8, ControlKind::kRadioButton, "", 10, 3, 1, 1, 1},
    {0, ControlKind::kLabel, "&Width:", 11, 0},
    {kWidth, ControlKind::kEdit, "", 11, 1},
    {0, ControlKind::kLabel, "&Height:", 11, 2},
    {kHeight, ControlKind::kEdit, "", 11, 3},
    {platform::kIdOk, ControlKind::kDefPushButton, "OK"},
    {platform::kIdCancel, ControlKind::kPushButton, "Cancel"},
    {platform::kIdHelp, ControlKind::kPushButton, "Help"},
};

// Paints a 9-by-9 marker of the given colour and style into a 16-by-16 icon. The painter lambda
// ignores its bool argument, so every state of the icon looks the same.
QIcon MarkerIcon(ColorValue colour, int style) {
  return platform::DrawnIcon(
      [colour, style](QPainter& painter, bool) {
        QtCanvas canvas(painter);
        ColorDescr(colour, 9, 9, style).DrawMarker(canvas, kMarkerIcon / 2, kMarkerIcon / 2);
      },
      QSizeF(kMarkerIcon, kMarkerIcon));
}

}  // namespace

EditObjectSequenceDlg::EditObjectSequenceDlg(ResObjectSequence& s, QWidget* parent, bool readOnly)
    : platform::TableDialog(parent, "Edit Object Sequence", kControls),
      sequence_(s),
      readOnly_(readOnly) {
  SetHelpContext(kHelpContext);
  // The placeholder push button is replaced by a ColorBox under the same id, and its clicks reach
  // OnCommand like any other command.
  colour_ = static_cast<ColorBox*>(ReplaceControl(kColour, new ColorBox(this, kColour)));
  connect(colour_, &QAbstractButton::clicked, this, [this] { OnCommand(kColour); });
  const objpanel::SequenceValues v = objpanel::ValuesOf(s);
  Document* doc = s.GetDocument();
  // The document's window title appears only in an editable dialog whose document has a window;
  // otherwise the label stays empty.
  QWidget* window = doc ? qobject_cast<QWidget*>(doc->WindowObject()) : nullptr;
  ControlAs<QLabel>(kDocument)->setText(readOnly || !window ? QString()
                                                            : "Document: " + window->windowTitle());
  // The stored colour value is split into red, green and blue to build the QColor the box shows.
  colour_->SetColorValue(QColor(RedOf(v.color), GreenOf(v.color), BlueOf(v.color)));
  ControlAs<QLineEdit>(kName)->setText(QString::fromStdString(v.name));
  colour_->setEnabled(!readOnly);
  Control(kName)->setEnabled(!readOnly);
  ControlAs<QCheckBox>(kTracked)->setChecked(v.tracked);
  ControlAs<QCheckBox>(kDisplayed)->setChecked(v.displayed);
  // Each numeric edit is bound to a WholeField with a name, a range and a start value. Search
  // limits may be 0, but marker sides start at 1.
  WholeField::Govern(ControlAs<QLineEdit>(kHorizontal), "Horizontal", 0, objpanel::kMaxLimit,
                     v.horizontalLimit);
  WholeField::Govern(ControlAs<QLineEdit>(kVertical), "Vertical", 0, objpanel::kMaxLimit,
                     v.verticalLimit);
  WholeField::Govern(ControlAs<QLineEdit>(kWidth), "Marker Width", 1, objpanel::kMaxMarkerSide,
                     v.markerWidth);
  WholeField::Govern(ControlAs<QLineEdit>(kHeight), "Marker Height", 1, objpanel::kMaxMarkerSide,
                     v.markerHeight);
  // Every style button gets an icon in the sequence's current colour, and only the button matching
  // v.style is checked.
  for (int i = 0; i < kMarkerStyleCount; ++i) {
    auto* button = ControlAs<QRadioButton>(kFirstStyle + i);
    button->setIcon(MarkerIcon(v.color, i));
    button->setChecked(i == v.style);
  }
  // AlgorithmIndex turns the stored algorithm into an offset from kFirstAlgorithm.
  ControlAs<QRadioButton>(kFirstAlgorithm + objpanel::AlgorithmIndex(v.algorithm))
      ->setChecked(true);
}

// Starts from the sequence's own values, so anything the dialog has no control for passes through
// unchanged, then overlays each control's state.
objpanel::SequenceValues EditObjectSequenceDlg::Values() const {
  objpanel::SequenceValues v = objpanel::ValuesOf(sequence_);
  const QColor c = colour_->Color();
  v.color = Rgb(c.red(), c.green(), c.blue());
  v.name = ControlAs<QLineEdit>(kName)->text().toStdString();
  v.tracked = ControlAs<QCheckBox>(kTracked)->isChecked();
  v.displayed = ControlAs<QCheckBox>(kDisplayed)->isChecked();
  // The numeric edits are read as raw text; toLongLong yields 0 for text it can't parse. CanClose
  // has already had each field take its text before this runs.
  v.horizontalLimit = ControlAs<QLineEdit>(kHorizontal)->text().toLongLong();
  v.verticalLimit = ControlAs<QLineEdit>(kVertical)->text().toLongLong();
  v.markerWidth = ControlAs<QLineEdit>(kWidth)->text().toLongLong();
  v.markerHeight = ControlAs<QLineEdit>(kHeight)->text().toLongLong();
  // If no style button is checked, v.style keeps the sequence's value. Otherwise it takes the
  // checked button's index; the algorithm loop below works the same way.
  for (int i = 0; i < kMarkerStyleCount; ++i)
    if (ControlAs<QRadioButton>(kFirstStyle + i)->isChecked()) v.style = i;
  for (int i = 0; i < objpanel::kAlgorithmCount; ++i)
    if (ControlAs<QRadioButton>(kFirstAlgorithm + i)->isChecked())
      v.algorithm = objpanel::AlgorithmAt(i);
  return v;
}

// Only the colour button is handled, and only when the dialog is editable. activateWindow makes
// the dialog the active window again once the colour choice ends.
void EditObjectSequenceDlg::OnCommand(int id) {
  if (id == kColour && !readOnly_) {
    colour_->SetColor(this);
    activateWindow();
  }
}

// Returning false keeps the dialog open with the sequence untouched. readOnly_ is passed on to
// ApplyValues as well.
bool EditObjectSequenceDlg::CanClose() {
  // Each field is taken (and shown as read) before any value is stored.
  for (int id : {kHorizontal, kVertical, kWidth, kHeight})
    if (!WholeField::Of(ControlAs<QLineEdit>(id))->Take()) return false;
  objpanel::ApplyValues(sequence_, Values(), readOnly_);
  return true;
}

// Runs the dialog on the stack and returns false on anything but OK, with nothing refreshed. After
// OK it calls GetCurrent on the sequence's owner, if there is one, and has the document, if any,
// update its views.
bool EditSequence(ResObjectSequence& s, QWidget* parent, bool readOnly) {
  EditObjectSequenceDlg dialog(s, parent, readOnly);
  if (dialog.Execute() != platform::kIdOk) return false;
  if (s.Owner()) s.Owner()->GetCurrent();
  if (Document* doc = s.GetDocument()) doc->UpdateViews();
  return true;
}
