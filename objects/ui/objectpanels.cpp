/*
 * Holds two docked panels over a document. ObjectSequenceDlg edits the current object sequence's
 * description, colour, tracked flag, search limits, marker style and algorithm, and lets the user
 * pick or hide sequences. ObjectTemplateDlg edits the current sub-sequence's tracking template
 * through fields, buttons, or dragging on the active image view. SetObjectSequence refills each
 * panel for a given sub-sequence, or for none. Edits count when a field loses focus. Changes go
 * straight into the sequence, followed by UpdateViews or UpdateDialogs. The template panel works
 * on a copy in geometry_, which MouseUp writes back after a drag.
 */
#include "objects/ui/objectpanels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <optional>
#include <utility>

#include "base/document.h"
#include "base/ui/colorbox.h"
#include "base/ui/wholefield.h"
#include "objects/objpanel.h"
#include "objects/resobjseq.h"
#include "objects/subobjseq.h"
#include "objects/ui/bandoverlay.h"
#include "objects/ui/bildview.h"
#include "objects/ui/markcombobox.h"
#include "platform/strings.h"
#include "sequences/framesequence.h"

namespace {

using platform::ControlKind;

// Object panel.
constexpr int kColour = 20402, kName = 20403, kTracked = 20404, kHorizontal = 20406,
              kVertical = 20407, kObjects = 20441, kPosition2D = 20442, kPosition3D = 20443,
              kAlgorithm = 20444, kMarker = 20445, kHide = 20446;
// Template panel.
constexpr int kWidth = 20451, kHeight = 20452, kXOffset = 20453, kYOffset = 20454,
              kRectangle = 20455, kCircle = 20457, kCentre = 20458, kOriginal = 20459;
// Marker side in pixels for object list entries; hidden sequences are listed with the smaller
// marker.
constexpr int kMarkerSide = 9, kHiddenMarkerSide = 5;

// Rows start at 2, below the page buttons that WithPageButtons places in rows 0 and 1; the
// template controls below do the same.
const platform::ControlSpec kObjectControls[] = {
    {0, ControlKind::kLabel, "Object:", 2, 0},
    {kObjects, ControlKind::kComboBox, "", 2, 1},
    {kHide, ControlKind::kPushButton, "Hide", 2, 2},
    {0, ControlKind::kLabel, "&Description:", 3, 0},
    {kName, ControlKind::kEdit, "", 3, 1, 1, 2},
    {kColour, ControlKind::kPushButton, "", 4, 0},
    {kTracked, ControlKind::kCheckBox, "is &tracked", 4, 1, 1, 2},
    {0, ControlKind::kLabel, "2D:", 5, 0},
    {kPosition2D, ControlKind::kLabel, "", 5, 1, 1, 2},
    {0, ControlKind::kLabel, "3D:", 6, 0},
    {kPosition3D, ControlKind::kLabel, "", 6, 1, 1, 2},
    {0, ControlKind::kGroupBox, "Search area", 7, 0, 3, 3},
    {0, ControlKind::kLabel, "H&orizontal:", 8, 0},
    {kHorizontal, ControlKind::kEdit, "", 8, 1},
    {0, ControlKind::kLabel, "&Vertical:", 9, 0},
    {kVertical, ControlKind::kEdit, "", 9, 1},
    {0, ControlKind::kLabel, "&Marker:", 10, 0},
    {kMarker, ControlKind::kComboBox, "", 10, 1},
    {0, ControlKind::kLabel, "&Algorithm:", 11, 0},
    {kAlgorithm, ControlKind::kComboBox, "", 11, 1, 1, 2},
};

const platform::ControlSpec kTemplateControls[] = {
    {0, ControlKind::kGroupBox, "Template", 2, 0, 5, 3},
    {0, ControlKind::kLabel, "&Width:", 3, 0},
    {kWidth, ControlKind::kEdit, "", 3, 1},
    {0, ControlKind::kLabel, "&Height:", 4, 0},
    {kHeight, ControlKind::kEdit, "", 4, 1},
    {0, ControlKind::kLabel, "&X offset:", 5, 0},
    {kXOffset, ControlKind::kEdit, "", 5, 1},
    {0, ControlKind::kLabel, "&Y offset:", 6, 0},
    {kYOffset, ControlKind::kEdit, "", 6, 1},
    {0, ControlKind::kGroupBox, "Shape", 7, 0, 2, 3},
    {kRectangle, ControlKind::kRadioButton, "&Rectangle", 8, 0, 1, 1, 1},
    {kCircle, ControlKind::kRadioButton, "C&ircle", 8, 1, 1, 1, 1},
    {kCentre, ControlKind::kPushButton, "&Centre", 9, 0},
    {kOriginal, ControlKind::kPushButton, "&Original", 9, 1},
};

QString Word(int id) { return QString::fromStdString(std::string(platform::LoadString(id))); }

// Stores colour, style and side on one combo item under the roles that MarkerDelegate::paint reads
// back.
void SetMarkerItem(QComboBox* box, int index, ColorValue colour, int style, int side) {
  box->setItemData(index, colour, panel::kColorRole);
  box->setItemData(index, style, panel::kStyleRole);
  box->setItemData(index, side, panel::kSideRole);
}

// Finds the WholeField bound to the edit with the given id.
WholeField* WholeOf(const platform::TableDialog& panel, int id) {
  return WholeField::Of(panel.ControlAs<QLineEdit>(id));
}

// Edits whose new value counts when they lose the focus.
void WatchFocus(QObject* filter, std::initializer_list<QWidget*> edits) {
  // The filter object's eventFilter then sees each edit's focus-out, which is where the value is
  // taken.
  for (QWidget* w : edits) w->installEventFilter(filter);
}

}  // namespace

// Object panel -----------------------------------------------------------------------------

ObjectSequenceDlg::ObjectSequenceDlg(Document& doc, QWidget* parent)
    : ObjectPanelBase(doc, parent, "Object Sequence", kObjectControls, panel::kObjectsPage) {
  // Three placeholders are replaced under their ids by the colour button and the two
  // marker-drawing combo boxes.
  colour_ = static_cast<ColorBox*>(ReplaceControl(kColour, new ColorBox(this, kColour)));
  connect(colour_, &QAbstractButton::clicked, this, [this] { OnPanelCommand(kColour); });
  objects_ = static_cast<ObjectComboBox*>(ReplaceControl(kObjects, new ObjectComboBox(this)));
  markers_ = static_cast<MarkComboBox*>(ReplaceControl(kMarker, new MarkComboBox(this)));
  algorithms_ = ControlAs<QComboBox>(kAlgorithm);
  // The names come from string resources at consecutive ids, so combo index i shows resource base
  // + i. For algorithms, AlgorithmAt(i) maps that index back.
  for (int i = 0; i < objpanel::kAlgorithmCount; ++i)
    algorithms_->addItem(Word(objpanel::kAlgorithmWordId + i));
  for (int i = 0; i < kMarkerStyleCount; ++i) markers_->addItem(Word(kMarkerStyleWordId + i));
  // The start values are 0; the real limits arrive in SetObjectSequence.
  WholeField::Govern(ControlAs<QLineEdit>(kHorizontal), "Horizontal", 0, objpanel::kMaxLimit, 0);
  WholeField::Govern(ControlAs<QLineEdit>(kVertical), "Vertical", 0, objpanel::kMaxLimit, 0);
  WatchFocus(this, {Control(kName), Control(kHorizontal), Control(kVertical)});
  connect(ControlAs<QCheckBox>(kTracked), &QCheckBox::clicked, this,
          [this] { OnPanelCommand(kTracked); });
  // An algorithm change is stored at once without a view update, and focus then returns to the
  // image view.
  connect(algorithms_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (current_) objpanel::SetAlgorithm(*current_, objpanel::AlgorithmAt(index));
    FocusView();
  });
  // The combo index is the marker style. The views repaint only when SetMarkerStyle reports a
  // change.
  connect(markers_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (current_ && objpanel::SetMarkerStyle(*current_, index)) Doc().UpdateViews();
    FocusView();
  });
  connect(objects_, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { ChooseObject(index); });
  // The panel starts empty and disabled until a sequence is given.
  SetObjectSequence(nullptr);
}

// The object list is not in this set and is enabled separately, since it stays usable without a
// current sequence.
void ObjectSequenceDlg::Enable(bool on) {
  for (int id : {kColour, kName, kTracked, kHorizontal, kVertical, kHide, kPosition2D, kPosition3D,
                 kMarker, kAlgorithm})
    Control(id)->setEnabled(on);
}

// Lists only ordinary sequences, each shown by its number with the number as item data, so
// ChooseObject can find it again whatever the list order. The current sequence is selected only if
// it is among them. Without any sequences the list stays empty.
void ObjectSequenceDlg::FillObjectList() {
  objects_->clear();
  ResObjectSequences* all = Doc().ObjectSequences();
  if (!all) return;
  SequenceIterator it(*all, seqmask::kOrdinary);
  for (ResObjectSequence* s = it.Current(); s; s = it.Next()) {
    objects_->addItem(QString::number(s->number), s->number);
    SetMarkerItem(objects_, objects_->count() - 1, s->color, s->style,
                  s->IsHidden() ? kHiddenMarkerSide : kMarkerSide);
    if (s == current_) objects_->setCurrentIndex(objects_->count() - 1);
  }
}

// Looks the item's number up among ordinary sequences and makes it current. A hidden sequence is
// unhidden and the views repaint; a visible one only refreshes the dialogs. Focus returns to the
// view even when nothing is found.
void ObjectSequenceDlg::ChooseObject(int index) {
  ResObjectSequences* all = Doc().ObjectSequences();
  ResObjectSequence* chosen =
      all ? all->Find(objects_->itemData(index).toInt(), seqmask::kOrdinary) : nullptr;
  if (chosen) {
    chosen->MakeCurrent();
    if (chosen->IsHidden()) {
      chosen->ClearFlags(seqflag::kHidden);
      Doc().UpdateViews();
    } else {
      Doc().UpdateDialogs();
    }
  }
  FocusView();
}

void ObjectSequenceDlg::SetObjectSequence(SubObjectSequence* sub) {
  // current_ is cleared first, so a hidden panel, or one given no sequence, never acts on an
  // earlier sequence.
  current_ = nullptr;
  ResObjectSequences* all = Doc().ObjectSequences();
  // A hidden panel is refreshed when it is docked again.
  if (!isVisible()) return;
  // The search covers all sequences, not only ordinary ones, so the panel can show a sequence that
  // the object list doesn't contain.
  ResObjectSequence* s = sub && all ? all->Find(sub->number, seqmask::kAll) : nullptr;
  if (!s) {
    for (int id : {kName, kHorizontal, kVertical}) ControlAs<QLineEdit>(id)->clear();
    for (int id : {kPosition2D, kPosition3D}) ControlAs<QLabel>(id)->clear();
    ControlAs<QCheckBox>(kTracked)->setChecked(false);
    Enable(false);
    FillObjectList();
    // The list stays usable while at least one ordinary sequence exists, so another can be picked.
    objects_->setEnabled(all && SequenceIterator(*all, seqmask::kOrdinary).Current());
    return;
  }
  current_ = s;
  FrameSequence* video = Doc().GetActiveFrameSequence();
  // The 2D position needs the active video and stays blank without one.
  ControlAs<QLabel>(kPosition2D)
      ->setText(QString::fromStdString(video ? objpanel::Position2D(Doc(), *video, *sub) : ""));
  ControlAs<QLabel>(kPosition3D)->setText(QString::fromStdString(objpanel::Position3D(Doc(), *s)));
  colour_->SetColorValue(QColor(RedOf(s->color), GreenOf(s->color), BlueOf(s->color)));
  ControlAs<QLineEdit>(kName)->setText(QString::fromStdString(s->name));
  ControlAs<QCheckBox>(kTracked)->setChecked(s->flags & seqflag::kTracked);
  WholeOf(*this, kHorizontal)->Show(s->horizontalLimit);
  WholeOf(*this, kVertical)->Show(s->verticalLimit);
  // Each marker item is redrawn in this sequence's colour, with the combo index as its style.
  for (int i = 0; i < kMarkerStyleCount; ++i) SetMarkerItem(markers_, i, s->color, i, kMarkerSide);
  markers_->setCurrentIndex(s->style);
  algorithms_->setCurrentIndex(objpanel::AlgorithmIndex(s->algorithm));
  // The list is refilled after current_ is set, so the current sequence gets selected in it.
  FillObjectList();
  Enable(true);
  objects_->setEnabled(true);
}

// Does nothing without a current sequence. Colour changes are stored and repainted only when the
// colour chooser returns true. Tracking only sets or clears the flag. Hide sets the hidden flag,
// calls GetCurrent on the document's sequences, and repaints. Unknown ids return without moving
// the focus.
void ObjectSequenceDlg::OnPanelCommand(int id) {
  if (!current_) return;
  switch (id) {
    case kColour:
      if (colour_->SetColor(this)) {
        const QColor c = colour_->Color();
        current_->SetColor(Rgb(c.red(), c.green(), c.blue()));
        Doc().UpdateViews();
      }
      break;
    case kTracked:
      if (ControlAs<QCheckBox>(kTracked)->isChecked())
        current_->SetFlags(seqflag::kTracked);
      else
        current_->ClearFlags(seqflag::kTracked);
      break;
    case kHide:
      current_->SetFlags(seqflag::kHidden);
      if (Doc().ObjectSequences()) Doc().ObjectSequences()->GetCurrent();
      Doc().UpdateViews();
      break;
    default:
      return;
  }
  FocusView();
}

// On the name edit's focus-out, the name is stored, and the list refilled when SetName reports a
// change. Any other watched edit is a limit field: vertical is taken only after horizontal was
// accepted, and the pair is stored only if both were.
bool ObjectSequenceDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && current_) {
    if (watched == Control(kName)) {
      if (objpanel::SetName(*current_, ControlAs<QLineEdit>(kName)->text().toStdString()))
        FillObjectList();
    } else {
      const std::optional<int> horizontal = WholeOf(*this, kHorizontal)->Take();
      const std::optional<int> vertical =
          horizontal ? WholeOf(*this, kVertical)->Take() : std::nullopt;
      // The views repaint now, as after a change of the template: what they show of the search
      // area is never older than its fields.
      if (vertical && objpanel::SetLimits(*current_, *horizontal, *vertical)) Doc().UpdateDialogs();
    }
  }
  // The event is always passed on, so the edits still lose focus normally.
  return ObjectPanelBase::eventFilter(watched, event);
}

// Template panel ---------------------------------------------------------------------------

ObjectTemplateDlg::ObjectTemplateDlg(Document& doc, QWidget* parent)
    : ObjectPanelBase(doc, parent, "Object Template", kTemplateControls, panel::kTemplatesPage) {
  // The ranges follow the active image sequence's frame (SetObjectSequence).
  for (const auto& [id, name] : {std::pair{kWidth, "Width"}, std::pair{kHeight, "Height"},
                                 std::pair{kXOffset, "X offset"}, std::pair{kYOffset, "Y offset"}})
    WholeField::Govern(ControlAs<QLineEdit>(id), name, 0, 0, 0);
  // A focus-out from any of these edits applies all four fields together.
  WatchFocus(this, {Control(kWidth), Control(kHeight), Control(kXOffset), Control(kYOffset)});
  // Each shape button calls OnPanelCommand with its own id.
  for (int id : {kRectangle, kCircle})
    connect(ControlAs<QRadioButton>(id), &QRadioButton::clicked, this,
            [this, id] { OnPanelCommand(id); });
  SetObjectSequence(nullptr);
}

// Returns the viewport of the document's active BildView, or nullptr when there is none; MouseMove
// sets cursors on it.
QWidget* ObjectTemplateDlg::ActiveViewport() const {
  BildView* view = ActiveBildView(Doc());
  return view ? view->viewport() : nullptr;
}

// Copies the sub-sequence's template size and offsets into geometry_, and the position of its
// point with a value at the current frame, if there is one. The rectangle is computed around that
// point, with an empty optional when there is none. The template controls are enabled only when
// such a point exists, so a sequence without one at this frame is shown but can't be edited.
void ObjectTemplateDlg::SetObjectSequence(SubObjectSequence* sub) {
  current_ = sub;
  std::optional<std::pair<float, float>> point;
  if (sub) {
    geometry_.width = sub->width;
    geometry_.height = sub->height;
    geometry_.xOffset = sub->xOffset;
    geometry_.yOffset = sub->yOffset;
    if (const ObjectBase* p = PointWithValue(sub, Doc().CurrentFrame())) {
      point = std::make_pair(p->x, p->y);
      geometry_.pointX = p->x;
      geometry_.pointY = p->y;
    }
  }
  geometry_.rect = tpl::RectAround(point, geometry_.width, geometry_.height, geometry_.xOffset,
                                   geometry_.yOffset);
  // The fields and shape buttons are refreshed only while the panel is visible; enabling below
  // happens either way.
  if (isVisible()) {
    ShowFields();
    ControlAs<QRadioButton>(sub && sub->shape == kTemplateCircle ? kCircle : kRectangle)
        ->setChecked(true);
  }
  for (int id : {kWidth, kHeight, kXOffset, kYOffset, kRectangle, kCircle, kCentre, kOriginal})
    Control(id)->setEnabled(point.has_value());
}

// The ranges come from the active video's frame. For example, 640x480 allows a width of 1..640 and
// an x offset of -640..640. Without a video, width and height are limited to 1..1 and offsets to
// 0..0. The ranges are set before the values are shown.
void ObjectTemplateDlg::ShowFields() {
  const FrameSequence* video = Doc().GetActiveFrameSequence();
  const int width = video ? video->Width() : 0, height = video ? video->Height() : 0;
  WholeOf(*this, kWidth)->SetRange(1, std::max(width, 1));
  WholeOf(*this, kHeight)->SetRange(1, std::max(height, 1));
  WholeOf(*this, kXOffset)->SetRange(-width, width);
  WholeOf(*this, kYOffset)->SetRange(-height, height);
  WholeOf(*this, kWidth)->Show(geometry_.width);
  WholeOf(*this, kHeight)->Show(geometry_.height);
  WholeOf(*this, kXOffset)->Show(geometry_.xOffset);
  WholeOf(*this, kYOffset)->Show(geometry_.yOffset);
}

// Every template change ends here and refreshes the dialogs.
void ObjectTemplateDlg::Changed() { Doc().UpdateDialogs(); }

// Takes the four fields in order and stops at the first one refused, leaving the template and
// geometry_ as they were. Otherwise it stores them through ApplyTemplateFields against the frame
// size, copies geometry_ from f as that call left it, and shows the fields again.
void ObjectTemplateDlg::ApplyFields() {
  FrameSequence* video = Doc().GetActiveFrameSequence();
  if (!current_ || !video) return;
  objpanel::TemplateFields f;
  for (const auto& [id, field] :
       {std::pair{kWidth, &f.width}, std::pair{kHeight, &f.height}, std::pair{kXOffset, &f.xOffset},
        std::pair{kYOffset, &f.yOffset}}) {
    const std::optional<int> value = WholeOf(*this, id)->Take();
    if (!value) return;  // refused: the template stays as it is
    *field = *value;
  }
  const bool changed = objpanel::ApplyTemplateFields(*current_, f, video->Width(), video->Height());
  geometry_.width = static_cast<int>(f.width);
  geometry_.height = static_cast<int>(f.height);
  geometry_.xOffset = static_cast<int>(f.xOffset);
  geometry_.yOffset = static_cast<int>(f.yOffset);
  ShowFields();
  if (changed) Changed();
}

// Needs both a current sub-sequence and an active video. Centre and the shape buttons report
// whether anything changed, while Original always counts as a change. Unknown ids return without
// refocusing the view.
void ObjectTemplateDlg::OnPanelCommand(int id) {
  FrameSequence* video = Doc().GetActiveFrameSequence();
  if (!current_ || !video) return;
  bool changed = false;
  switch (id) {
    case kCentre:
      changed = objpanel::CentreTemplate(*current_);
      break;
    case kOriginal:
      objpanel::ResetTemplate(*current_, video->Width(), video->Height());
      changed = true;
      break;
    case kRectangle:
    case kCircle:
      changed = objpanel::SetTemplateShape(*current_,
                                           id == kCircle ? kTemplateCircle : kTemplateRectangle);
      break;
    default:
      return;
  }
  if (changed) Changed();
  FocusView();
}

bool ObjectTemplateDlg::eventFilter(QObject* watched, QEvent* event) {
  // Any focus-out from a watched edit applies all four fields, not only the one that lost focus.
  if (event->type() == QEvent::FocusOut) ApplyFields();
  return ObjectPanelBase::eventFilter(watched, event);
}

// Starts a drag only when the last MouseMove found a template zone and there is a current
// sub-sequence; otherwise it returns false. The zone becomes the drag mode, and the press point is
// kept in last_ for DragTo. The view's template frame is hidden, and the band, created only once,
// shows the rectangle. Grabbing the mouse keeps moves arriving when the pointer leaves the
// viewport.
bool ObjectTemplateDlg::MouseDown(float x, float y) {
  if (zone_ == tpl::kNone || !current_) return false;
  mode_ = zone_;
  last_[0] = x;
  last_[1] = y;
  if (BildView* view = ActiveBildView(Doc())) {
    view->ShowTemplateFrame(false);  // the band stands for it while dragging
    if (!band_) band_ = new BandOverlay(view);
    view->viewport()->grabMouse();
  }
  if (BandOverlay* band = band_)
    band->ShowRect(geometry_.rect.left, geometry_.rect.top, geometry_.rect.right,
                   geometry_.rect.bottom);
  return true;
}

// Outside a drag, it only finds the hover zone and sets the matching cursor. During a drag, DragTo
// moves geometry_ within the frame size, and the fields and band follow. Nothing reaches the
// sub-sequence until MouseUp.
void ObjectTemplateDlg::MouseMove(float x, float y) {
  QWidget* viewport = ActiveViewport();
  if (mode_ == tpl::kNone) {
    zone_ = tpl::HoverZone(geometry_.rect, geometry_.width, geometry_.height, x, y);
    if (viewport) {
      // kShapes is indexed by the value of tpl::CursorOf, so its order must match that value's
      // order.
      static const Qt::CursorShape kShapes[] = {Qt::ArrowCursor,     Qt::SizeAllCursor,
                                                Qt::SizeVerCursor,   Qt::SizeHorCursor,
                                                Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};
      const auto shape = kShapes[static_cast<int>(tpl::CursorOf(zone_))];
      if (zone_ == tpl::kNone)
        viewport->unsetCursor();
      else
        viewport->setCursor(shape);
    }
    return;
  }
  FrameSequence* video = Doc().GetActiveFrameSequence();
  tpl::DragTo(geometry_, mode_, x, y, last_, video ? video->Width() : 0,
              video ? video->Height() : 0);
  ShowFields();
  if (BandOverlay* band = band_)
    band->ShowRect(geometry_.rect.left, geometry_.rect.top, geometry_.rect.right,
                   geometry_.rect.bottom);
}

// Ends a drag in the reverse order of MouseDown: the band is cleared, the mouse released, and the
// template frame shown again.
void ObjectTemplateDlg::MouseUp() {
  if (mode_ == tpl::kNone) return;
  if (BandOverlay* band = band_) band->Clear();
  if (BildView* view = ActiveBildView(Doc())) {
    view->viewport()->releaseMouse();
    view->ShowTemplateFrame(true);
  }
  // mode_ is reset before the sub-sequence check, so the drag ends even without a current
  // sub-sequence.
  mode_ = tpl::kNone;
  if (!current_) return;
  // Size changes go through SetSize only when the size differs; offsets are written directly. The
  // sequence is marked modified and the dialogs refreshed even when nothing moved.
  if (geometry_.width != current_->width || geometry_.height != current_->height)
    current_->SetSize(geometry_.width, geometry_.height);
  current_->xOffset = geometry_.xOffset;
  current_->yOffset = geometry_.yOffset;
  current_->SetModified();
  Changed();
}
