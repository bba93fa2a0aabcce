/*
 * Builds two dialogs from control tables, both working on one DefaultValueStruct record.
 * ObjectSequenceDefaultsDlg puts WholeField and DecimalField rules on its edits and shows the
 * record through Fill. In CanClose it takes every field before writing any of them, then saves the
 * record. Its Edit button runs ColorDialog on the same record, which edits the colour list in
 * place; OK there saves the record, Cancel calls Load, and Fill afterwards redraws the strip.
 * DrawMarkerShape draws the marker shapes, both for the radio buttons and for other callers
 * through MarkerShapeIcon.
 */
#include "base/ui/defaultsdlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <optional>

#include "base/ui/decimalfield.h"
#include "base/ui/wholefield.h"
#include "platform/numbers.h"
#include "platform/strings.h"
#include "platform/ui/choosers.h"
#include "platform/ui/drawnpicture.h"

namespace {

using platform::ControlKind;

// Presettings controls.
constexpr int kTemplateWidth = 20451, kTemplateHeight = 20452, kXOffset = 20453, kYOffset = 20454;
constexpr int kTemplateRectangle = 20455, kTemplateCircle = 20457;
constexpr int kFirstAlgorithm = 20431;  // SSD, Cross, Texture, Manual: 25205..25208
constexpr int kFirstMarker = 20410, kFirstMarkerPicture = 20420;
constexpr int kMarkWidth = 20408, kMarkHeight = 20409, kHLimit = 20406, kVLimit = 20407;
constexpr int kSSDThreshold = 20460, kCrossThreshold = 20461;
constexpr int kFirstFlag = 20465;  // adapt, break, single step, grey scale
constexpr int kStrip = 20121, kEdit = 20101, kDefaultValues = 20360;
constexpr int kPresettingsHelp = 35010;

// Colour-map editor controls.
constexpr int kFileName = 20112, kList = 20111, kChange = 20113, kInsert = 20116, kAppend = 20115,
              kDelete = 20114, kUp = 25530, kDown = 25535, kLoad = 20117, kSaveAs = 20118,
              kPalette = 20120;
constexpr int kColorHelp = 35016;
constexpr int kColorFilterString = 32499, kColorTitleString = 32498;

// Controls are looked up by id, so the algorithm radios must run from 20431 and the marker radios
// from 20410 in order, to match kFirstAlgorithm + offset and kFirstMarker + shape. Labels and
// group boxes carry id 0 because no code reads them.
const platform::ControlSpec kPresettings[] = {
    {0, ControlKind::kGroupBox, "Template", 0, 0, 6, 2},
    {0, ControlKind::kLabel, "&Width:", 1, 0},
    {kTemplateWidth, ControlKind::kEdit, "", 1, 1},
    {0, ControlKind::kLabel, "&Height:", 2, 0},
    {kTemplateHeight, ControlKind::kEdit, "", 2, 1},
    {0, ControlKind::kLabel, "&X-Offset:", 3, 0},
    {kXOffset, ControlKind::kEdit, "", 3, 1},
    {0, ControlKind::kLabel, "&Y-Offset:", 4, 0},
    {kYOffset, ControlKind::kEdit, "", 4, 1},
    {kTemplateRectangle, ControlKind::kRadioButton, "&Rectangle", 5, 0, 1, 1, 1},
    {kTemplateCircle, ControlKind::kRadioButton, "C&ircle", 5, 1, 1, 1, 1},
    {0, ControlKind::kGroupBox, "Tracking Algorithm", 0, 2, 6, 1},
    {20431, ControlKind::kRadioButton, "&SSD - Correlation", 1, 2, 1, 1, 2},
    {20432, ControlKind::kRadioButton, "&Cross  -  Correlation", 2, 2, 1, 1, 2},
    {20433, ControlKind::kRadioButton, "&Texture - Tracking", 3, 2, 1, 1, 2},
    {20434, ControlKind::kRadioButton, "&Manual", 4, 2, 1, 1, 2},
    {0, ControlKind::kGroupBox, "Marker", 6, 0, 6, 3},
    {20410, ControlKind::kRadioButton, "", 7, 0, 1, 1, 3},
    {20411, ControlKind::kRadioButton, "", 7, 1, 1, 1, 3},
    {20412, ControlKind::kRadioButton, "", 7, 2, 1, 1, 3},
    {20413, ControlKind::kRadioButton, "", 8, 0, 1, 1, 3},
    {20414, ControlKind::kRadioButton, "", 8, 1, 1, 1, 3},
    {20415, ControlKind::kRadioButton, "", 8, 2, 1, 1, 3},
    {20416, ControlKind::kRadioButton, "", 9, 0, 1, 1, 3},
    {20417, ControlKind::kRadioButton, "", 9, 1, 1, 1, 3},
    {20418, ControlKind::kRadioButton, "", 9, 2, 1, 1, 3},
    {0, ControlKind::kLabel, "&Width:", 10, 0},
    {kMarkWidth, ControlKind::kEdit, "", 10, 1, 1, 2},
    {0, ControlKind::kLabel, "&Height:", 11, 0},
    {kMarkHeight, ControlKind::kEdit, "", 11, 1, 1, 2},
    {0, ControlKind::kGroupBox, "Limits", 12, 0, 2, 3},
    {0, ControlKind::kLabel, "H&orizontal:", 12, 0},
    {kHLimit, ControlKind::kEdit, "", 12, 1},
    {0, ControlKind::kLabel, "&Vertical:", 13, 0},
    {kVLimit, ControlKind::kEdit, "", 13, 1},
    {0, ControlKind::kLabel, "SSD Threshold:", 14, 0},
    {kSSDThreshold, ControlKind::kEdit, "", 14, 1},
    {0, ControlKind::kLabel, "Cross-correlation Threshold:", 15, 0},
    {kCrossThreshold, ControlKind::kEdit, "", 15, 1},
    {20465, ControlKind::kCheckBox, "Adapt Template", 16, 0},
    {20466, ControlKind::kCheckBox, "Break on bad Match", 16, 1},
    {20467, ControlKind::kCheckBox, "Auto Singlestep", 17, 0},
    {20468, ControlKind::kCheckBox, "Always Track in Grayscale", 17, 1},
    {0, ControlKind::kLabel, "Colors:", 18, 0},
    {kStrip, ControlKind::kPicture, "", 18, 1},
    {kEdit, ControlKind::kPushButton, "Edit...", 18, 2},
    {kDefaultValues, ControlKind::kPushButton, "Default values", 20, 0},
    {0, ControlKind::kLabel, "%-values relate to the frame width or height", 20, 1, 1, 2},
    {1, ControlKind::kDefPushButton, "OK"},
    {2, ControlKind::kPushButton, "Cancel"},
    {platform::kIdHelp, ControlKind::kPushButton, "Help"},
};

// kPalette is only a placeholder that the constructor replaces with a PaletteView. The button ids
// are the cases of ColorDialog::OnCommand.
const platform::ControlSpec kColorControls[] = {
    {kFileName, ControlKind::kLabel, "", 0, 0, 1, 3},
    {kList, ControlKind::kListBox, "", 1, 0, 8, 1},
    {kChange, ControlKind::kPushButton, "&Change...", 1, 1},
    {kInsert, ControlKind::kPushButton, "&Insert New", 2, 1},
    {kAppend, ControlKind::kPushButton, "&Append New", 3, 1},
    {kDelete, ControlKind::kPushButton, "&Delete", 4, 1},
    {kUp, ControlKind::kPushButton, "&-", 5, 1},
    {kDown, ControlKind::kPushButton, "&+", 6, 1},
    {kLoad, ControlKind::kPushButton, "Load...", 7, 1},
    {kSaveAs, ControlKind::kPushButton, "Save as...", 8, 1},
    {kPalette, ControlKind::kPicture, "", 1, 2, 8, 1},
    {1, ControlKind::kDefPushButton, "OK"},
    {2, ControlKind::kPushButton, "Cancel"},
    {platform::kIdHelp, ControlKind::kPushButton, "Help"},
};

QColor ToQColor(const MapColor& c) { return QColor(c.red, c.green, c.blue); }

// The whole-number fields: how the messages name them, their ranges and their values.
struct WholeRow {
  int id;
  const char* name;
  int low, high;
  // A member pointer into the record, so one loop can show, take and store all eight fields.
  int DefaultValueStruct::*field;
};
// The ranges are the settings' own: a number taken here is the number read back.
const WholeRow kWholeRows[] = {
    {kTemplateWidth, "Template Width", ranges::kTemplateSize.low, ranges::kTemplateSize.high,
     &DefaultValueStruct::templateWidth},
    {kTemplateHeight, "Template Height", ranges::kTemplateSize.low, ranges::kTemplateSize.high,
     &DefaultValueStruct::templateHeight},
    {kXOffset, "X-Offset", ranges::kTemplateOffset.low, ranges::kTemplateOffset.high,
     &DefaultValueStruct::templateXOffset},
    {kYOffset, "Y-Offset", ranges::kTemplateOffset.low, ranges::kTemplateOffset.high,
     &DefaultValueStruct::templateYOffset},
    {kMarkWidth, "Marker Width", ranges::kMarkSize.low, ranges::kMarkSize.high,
     &DefaultValueStruct::markWidth},
    {kMarkHeight, "Marker Height", ranges::kMarkSize.low, ranges::kMarkSize.high,
     &DefaultValueStruct::markHeight},
    {kHLimit, "Horizontal", ranges::kSearchLimit.low, ranges::kSearchLimit.high,
     &DefaultValueStruct::horizontalLimit},
    {kVLimit, "Vertical", ranges::kSearchLimit.low, ranges::kSearchLimit.high,
     &DefaultValueStruct::verticalLimit},
};
constexpr int kSSDLow = ranges::kThresholdSSD.low, kSSDHigh = ranges::kThresholdSSD.high;
constexpr RealRange kCross = ranges::kThresholdCross;
// The colour swatches of the colour-map list.
constexpr int kSwatchWidth = 32, kSwatchHeight = 12;

// Draws shape index into a size-by-size square, inset 2 on each side; for size 16 the figure spans
// (2, 2) to (14, 14). Indexes 0 to 7 each have their own case, and any other value, negative
// included, falls to the filled circle.
void DrawMarkerShape(QPainter& p, int shape, int size) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.5));
  const QRectF r(2, 2, size - 4, size - 4);
  const QPointF c = r.center();
  switch (shape) {
    case 0:  // rectangle
      p.drawRect(r);
      break;
    case 1:  // circle
      p.drawEllipse(r);
      break;
    case 2:  // triangle
      p.drawPolygon(QPolygonF({QPointF(c.x(), r.top()), r.bottomRight(), r.bottomLeft()}));
      break;
    case 3:  // rhomb
      p.drawPolygon(QPolygonF({QPointF(c.x(), r.top()), QPointF(r.right(), c.y()),
                               QPointF(c.x(), r.bottom()), QPointF(r.left(), c.y())}));
      break;
    case 4:  // cross
      p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
      p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
      break;
    case 5:  // star
      p.drawLine(r.topLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomLeft());
      p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
      p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
      break;
    case 6:  // cross with circle
      p.drawEllipse(r);
      p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
      p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
      break;
    case 7:  // filled rectangle
      p.setBrush(Qt::black);
      p.drawRect(r);
      break;
    default:  // filled circle
      p.setBrush(Qt::black);
      p.drawEllipse(r);
      break;
  }
}

}  // namespace

QIcon MarkerShapeIcon(int shape, int size) {
  // The drawer ignores the disabled flag it is given.
  return platform::DrawnIcon([shape, size](QPainter& p, bool) { DrawMarkerShape(p, shape, size); },
                             QSizeF(size, size));
}

ColorStrip::ColorStrip(QWidget* parent, const DefaultValueStruct& defaults)
    : QWidget(parent), defaults_(defaults) {
  setMinimumSize(200, 16);
}

void ColorStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // count is raised to 1 only to keep the division defined; with no colours the loop draws
  // nothing. Each cell is width / count pixels but never under 2; for example 200 pixels and 8
  // colours give 25-pixel cells.
  const int count = std::max(1, defaults_.colorCount);
  const int cell = std::max(2, width() / count);
  for (int i = 0; i < defaults_.colorCount; ++i)
    p.fillRect(i * cell, 0, cell, height(), ToQColor(defaults_.colors[i]));
}

ObjectSequenceDefaultsDlg::ObjectSequenceDefaultsDlg(QWidget* parent, DefaultValueStruct& defaults,
                                                     const PaletteColors& palette)
    : TableDialog(parent, "Presettings for Object Sequences", kPresettings),
      defaults_(defaults),
      palette_(palette),
      strip_(new ColorStrip(this, defaults)) {
  SetHelpContext(kPresettingsHelp);
  // The table's placeholder picture is swapped for the strip.
  ReplaceControl(kStrip, strip_);
  // One radio per shape index: its icon comes from MarkerShapeIcon and its tooltip from
  // consecutive string ids starting at 3022.
  for (int s = 0; s < shape::kCount; ++s) {
    auto* radio = ControlAs<QRadioButton>(kFirstMarker + s);
    radio->setIcon(MarkerShapeIcon(s));
    radio->setToolTip(QString::fromUtf8(platform::LoadString(3022 + s).data()));
  }
  // The whole-number edits take their names and ranges from kWholeRows. The cross threshold is a
  // decimal field, and its range is checked only when CanClose passes kCross to Take.
  for (const WholeRow& row : kWholeRows)
    WholeField::Govern(ControlAs<QLineEdit>(row.id), row.name, row.low, row.high,
                       defaults.*row.field);
  WholeField::Govern(ControlAs<QLineEdit>(kSSDThreshold), "SSD Threshold", kSSDLow, kSSDHigh,
                     defaults.tracking.thresholdSSD);
  DecimalField::Govern(ControlAs<QLineEdit>(kCrossThreshold), "Cross-correlation Threshold");
  Fill();
}

void ObjectSequenceDefaultsDlg::Fill() {
  const DefaultValueStruct& d = defaults_;
  for (const WholeRow& row : kWholeRows)
    WholeField::Of(ControlAs<QLineEdit>(row.id))->Show(d.*row.field);
  WholeField::Of(ControlAs<QLineEdit>(kSSDThreshold))->Show(d.tracking.thresholdSSD);
  DecimalField::Of(ControlAs<QLineEdit>(kCrossThreshold))
      ->Show(d.tracking.thresholdCross, QString::fromStdString(platform::FormatFixed(
                                            d.tracking.thresholdCross, kCross.decimals)));
  ControlAs<QRadioButton>(d.templateShape == shape::kRectangle ? kTemplateRectangle
                                                               : kTemplateCircle)
      ->setChecked(true);
  // An algorithm outside kSSD..kManual checks the SSD button; otherwise its offset from kSSD picks
  // the radio.
  int algorithmIndex = 0;
  if (d.defaultAlgorithm >= algorithm::kSSD && d.defaultAlgorithm <= algorithm::kManual)
    algorithmIndex = d.defaultAlgorithm - algorithm::kSSD;
  ControlAs<QRadioButton>(kFirstAlgorithm + algorithmIndex)->setChecked(true);
  // Out-of-range marker shapes are clamped: -1 checks shape 0 and too high a value checks the last
  // shape.
  int markShape = std::clamp(d.markShape, 0, shape::kCount - 1);
  ControlAs<QRadioButton>(kFirstMarker + markShape)->setChecked(true);
  const bool flags[4] = {d.tracking.adaptTemplate, d.tracking.breakOnBadMatch,
                         d.tracking.autoSingleStep, d.tracking.alwaysTrackGrayscale};
  for (int i = 0; i < 4; ++i) ControlAs<QCheckBox>(kFirstFlag + i)->setChecked(flags[i]);
  // The strip's colours may have changed under it in ColorDialog or through Default values, so it
  // is repainted.
  strip_->update();
}

bool ObjectSequenceDefaultsDlg::CanClose() {
  // Every field is taken before anything is stored: a refused one leaves the record as it was.
  int wholes[std::size(kWholeRows)];
  // Whole fields are taken in table order, and the first refused field ends the check with the
  // dialog left open.
  for (std::size_t i = 0; i < std::size(kWholeRows); ++i) {
    const std::optional<int> value = WholeField::Of(ControlAs<QLineEdit>(kWholeRows[i].id))->Take();
    if (!value) return false;
    wholes[i] = *value;
  }
  const std::optional<int> ssdThreshold =
      WholeField::Of(ControlAs<QLineEdit>(kSSDThreshold))->Take();
  if (!ssdThreshold) return false;
  const std::optional<double> crossThreshold =
      DecimalField::Of(ControlAs<QLineEdit>(kCrossThreshold))
          ->Take(kCross.low, kCross.high, kCross.decimals);
  if (!crossThreshold) return false;
  DefaultValueStruct& d = defaults_;
  // SSD is the fallback when none of the other three buttons is checked.
  d.defaultAlgorithm = algorithm::kSSD;
  for (int i : {3, 1, 2})  // Manual, Cross, Texture: the first checked wins
    if (ControlAs<QRadioButton>(kFirstAlgorithm + i)->isChecked()) {
      d.defaultAlgorithm = algorithm::kSSD + i;
      break;
    }
  for (std::size_t i = 0; i < std::size(kWholeRows); ++i) d.*kWholeRows[i].field = wholes[i];
  d.tracking.thresholdSSD = *ssdThreshold;
  d.tracking.thresholdCross = *crossThreshold;
  d.templateShape =
      ControlAs<QRadioButton>(kTemplateRectangle)->isChecked() ? shape::kRectangle : shape::kCircle;
  // The last checked marker wins; with none checked, markShape keeps its old value.
  for (int s = 0; s < shape::kCount; ++s)
    if (ControlAs<QRadioButton>(kFirstMarker + s)->isChecked()) d.markShape = s;
  bool* flags[4] = {&d.tracking.adaptTemplate, &d.tracking.breakOnBadMatch,
                    &d.tracking.autoSingleStep, &d.tracking.alwaysTrackGrayscale};
  for (int i = 0; i < 4; ++i) *flags[i] = ControlAs<QCheckBox>(kFirstFlag + i)->isChecked();
  // The record is saved only once every value is in it, and returning true lets the dialog close.
  d.Save();
  return true;
}

void ObjectSequenceDefaultsDlg::OnCommand(int id) {
  if (id == kDefaultValues) {
    // Resets the record itself at once, not only the fields, and then shows it again.
    defaults_.ResetToDefaultValues();
    Fill();
  } else if (id == kEdit) {
    // The colour dialog works on the same record. Fill then shows whatever that dialog kept or
    // reloaded, and activateWindow brings this dialog forward again.
    ColorDialog(this, defaults_, palette_).Execute();
    Fill();
    activateWindow();
  }
}

ColorDialog::ColorDialog(QWidget* parent, DefaultValueStruct& defaults,
                         const PaletteColors& palette)
    : TableDialog(parent, "Predefined Object Colors", kColorControls), defaults_(defaults) {
  SetHelpContext(kColorHelp);
  ReplaceControl(kPalette, new PaletteView(this, palette));
  // Double-clicking a row does the same as the Change button.
  connect(ControlAs<QListWidget>(kList), &QListWidget::itemDoubleClicked, this,
          [this] { Change(); });
  FillList(0);
}

// -1 when no row is current; callers check for it before indexing colors.
int ColorDialog::Selected() const { return ControlAs<QListWidget>(kList)->currentRow(); }

void ColorDialog::FillList(int select) {
  // The label shows only the name and extension of the map's path.
  ControlAs<QLabel>(kFileName)->setText(
      QString::fromStdString(FileName(defaults_.colorMapPath).NameExt()));
  auto* list = ControlAs<QListWidget>(kList);
  list->clear();
  for (int i = 0; i < defaults_.colorCount; ++i) {
    const QColor colour = ToQColor(defaults_.colors[i]);
    const QIcon swatch = platform::DrawnIcon(
        [colour](QPainter& p, bool) {
          p.fillRect(QRectF(0, 0, kSwatchWidth, kSwatchHeight), colour);
        },
        QSizeF(kSwatchWidth, kSwatchHeight));
    list->addItem(new QListWidgetItem(swatch, QString::number(i + 1) + ":"));
  }
  // The list is rebuilt from scratch, so the selection is set again, clamped into the list's
  // range.
  list->setCurrentRow(std::clamp(select, 0, defaults_.colorCount - 1));
  EnableButtons();
}

void ColorDialog::EnableButtons() {
  // At least one colour must stay, and colours can be added only while fewer than kMaxMapColors
  // exist.
  ControlAs<QPushButton>(kDelete)->setEnabled(defaults_.colorCount > 1);
  ControlAs<QPushButton>(kInsert)->setEnabled(defaults_.colorCount < kMaxMapColors);
  ControlAs<QPushButton>(kAppend)->setEnabled(defaults_.colorCount < kMaxMapColors);
}

void ColorDialog::Change() {
  int i = Selected();
  if (i < 0 || i >= defaults_.colorCount) return;
  // A cancelled chooser leaves the colour as it was. A chosen one is stored as 8-bit channels, and
  // the list is rebuilt with the same row selected.
  auto chosen = platform::GetChoosers().ChooseColor(this, ToQColor(defaults_.colors[i]));
  if (!chosen) return;
  defaults_.colors[i] = {static_cast<std::uint8_t>(chosen->red()),
                         static_cast<std::uint8_t>(chosen->green()),
                         static_cast<std::uint8_t>(chosen->blue())};
  FillList(i);
}

void ColorDialog::OnCommand(int id) {
  auto& d = defaults_;
  int i = Selected();
  switch (id) {
    case kChange:
      Change();
      break;
    case kInsert:
    case kAppend: {
      // The new entry copies the selected colour, then Change opens the chooser on it; cancelling
      // keeps the copy. For insert, entries from i on move one place down and colors[i + 1], now
      // the old selected colour, is copied into i. For append, at is colorCount and the copy is of
      // colors[i]. For example, A B C with B selected: insert gives A B B C, with the new B at row
      // 1.
      if (d.colorCount >= kMaxMapColors || i < 0) return;
      int at = id == kInsert ? i : d.colorCount;
      std::copy_backward(d.colors.begin() + at, d.colors.begin() + d.colorCount,
                         d.colors.begin() + d.colorCount + 1);
      d.colors[at] = d.colors[id == kInsert ? i + 1 : i];
      ++d.colorCount;
      FillList(at);
      Change();
      break;
    }
    case kDelete:
      // Entries after i move up one place. The selection stays on the same row, or moves to the
      // new last row when the last colour was deleted.
      if (d.colorCount <= 1 || i < 0) return;
      std::copy(d.colors.begin() + i + 1, d.colors.begin() + d.colorCount, d.colors.begin() + i);
      --d.colorCount;
      FillList(std::min(i, d.colorCount - 1));
      break;
    case kUp:
      // The "-" button moves the selected colour one row toward the top, and the selection follows
      // it.
      if (i > 0) {
        std::swap(d.colors[i], d.colors[i - 1]);
        FillList(i - 1);
      }
      break;
    case kDown:
      if (i >= 0 && i + 1 < d.colorCount) {
        std::swap(d.colors[i], d.colors[i + 1]);
        FillList(i + 1);
      }
      break;
    case kLoad:
    case kSaveAs: {
      // Load and Save as share the title, the filter, the current map path as the starting name
      // and the COL extension.
      platform::FileChoice choice{QString::fromUtf8(platform::LoadString(kColorTitleString).data()),
                                  platform::QtFileFilter(platform::LoadString(kColorFilterString)),
                                  QString::fromStdString(d.colorMapPath), "COL"};
      if (id == kLoad) {
        auto name = platform::GetChoosers().OpenFileName(this, choice);
        if (!name) return;
        std::array<MapColor, kMaxMapColors> loaded{};
        // ReadColorMap fills loaded and returns how many colours it read. Zero leaves the current
        // map, path and list as they were.
        int n = ReadColorMap(name->toStdString(), loaded);
        if (n == 0) return;
        d.colors = loaded;
        d.colorCount = n;
        d.colorMapPath = name->toStdString();
        FillList(0);
      } else {
        auto name = platform::GetChoosers().SaveFileName(this, choice);
        if (!name) return;
        // A map that could not be saved there is not taken as the program's map, so that the
        // next save does not fail on it once more.
        const std::string path = name->toStdString();
        if (SaveColorMap(path, d.colors, d.colorCount)) d.colorMapPath = path;
        // Rebuilding the list refreshes the file-name label, which changes only when the save
        // succeeded.
        FillList(i);
      }
      break;
    }
    default:
      break;
  }
}

bool ColorDialog::CanClose() {
  // The colour edits were made on the record directly, so OK only has to save it.
  defaults_.Save();
  return true;
}

void ColorDialog::reject() {
  // Cancel calls Load on the record before closing, so what Load reads takes the place of the
  // edits made here.
  defaults_.Load();
  TableDialog::reject();
}
