/*
 * Builds and runs the calibration window. The window holds a toolbar of QActions, kept in actions_
 * by command id, and a client area where both left panels (CalibDialog and ScaleDialog) sit beside
 * a captioned CalibView; SetLayout shows one panel at a time. Run shows the window and spins a
 * local QEventLoop. Exit, the close box, Ctrl+F4, the exit button and the desktop's end all leave
 * through that loop, and the caller destroys the window. Command checks CommandEnabled, handles
 * camera switching and exit itself, forwards every other id to the view, and UpdateCommands then
 * copies each action's enabled and checked state.
 */
#include "calibration/ui/calibrationwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

#include "base/filename.h"
#include "base/ownloops.h"
#include "base/ui/bitmaps.h"
#include "calibration/calibrat.h"
#include "calibration/calibvalues.h"
#include "calibration/ui/calibbitmaps.h"
#include "calibration/ui/calibdialog.h"
#include "calibration/ui/calibhost.h"
#include "calibration/ui/calibview.h"
#include "calibration/ui/scaledialog.h"
#include "platform/strings.h"

namespace {

constexpr int kProgramIcon = 1003;
// A point's label with its world coordinates may be longer than the position field; the field's
// tooltip holds it whole.
constexpr int kNameChars = 9, kPositionChars = 13;
constexpr int kSpacing = 5;

// The command's hint and tooltip, the two lines of its string.
std::pair<QString, QString> Hint(int id) {
  // The command id also names a string. Its first line becomes the status hint and the rest the
  // tooltip. For "Zoom in\nEnlarge the picture", the hint is "Zoom in" and the tip is "Enlarge the
  // picture"; without a newline, both are the whole string.
  auto s = platform::LoadString(id);
  const QString text = QString::fromUtf8(s.data(), static_cast<int>(s.size()));
  const int cut = text.indexOf('\n');
  return cut < 0 ? std::pair{text, text} : std::pair{text.left(cut), text.mid(cut + 1)};
}

QLabel* TextGadget(int chars, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // The width is chars average characters plus 8 pixels. For example, a 7-pixel average and
  // kPositionChars 13 give 99 pixels.
  label->setFixedWidth(label->fontMetrics().averageCharWidth() * chars + 8);
  return label;
}

}  // namespace

CalibrationWindow::CalibrationWindow(CalibrationHost& host, int camera, QWidget* parent)
    : QMainWindow(parent, Qt::Window), host_(host), camera_(camera) {
  // This comes before BuildToolbar, whose buttons take their icons by command id.
  RegisterCalibrationBitmaps();
  // The title is borrowed from the parent window when there is one.
  setWindowTitle(parent ? parent->windowTitle() : QStringLiteral("Kalibrierung"));
  setWindowIcon(bitmaps::Icon(kProgramIcon));
  BuildToolbar();
  // The key that closes a document's window leaves this one.
  auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this);
  // Ctrl+F4 only ends the loop, just as the exit button does.
  connect(close, &QShortcut::activated, this, [this] { Exit(); });
  client_ = new QWidget(this);
  setCentralWidget(client_);
  auto* layout = new QHBoxLayout(client_);
  layout->setContentsMargins(0, kSpacing, kSpacing, kSpacing);
  layout->setSpacing(kSpacing);
  calibDialog_ = new CalibDialog(*this, client_);
  scaleDialog_ = new ScaleDialog(*this, client_);
  // The picture pane with its caption: the file it shows.
  auto* pane = new QWidget(client_);
  auto* paneLayout = new QVBoxLayout(pane);
  paneLayout->setContentsMargins(0, 0, 0, 0);
  paneLayout->setSpacing(0);
  viewCaption_ = new QLabel(pane);
  viewCaption_->setObjectName("viewCaption");
  viewCaption_->setAutoFillBackground(true);
  viewCaption_->setBackgroundRole(QPalette::Highlight);
  viewCaption_->setForegroundRole(QPalette::HighlightedText);
  viewCaption_->setContentsMargins(4, 2, 4, 2);
  view_ = new CalibView(*this, host_, pane);
  paneLayout->addWidget(viewCaption_);
  paneLayout->addWidget(view_, 1);
  layout->addWidget(calibDialog_);
  layout->addWidget(scaleDialog_);
  layout->addWidget(pane, 1);
  // The panels and the view get the starting camera before SetLayout, which refreshes both panels
  // through UpdateDialogs.
  calibDialog_->SetCalibration(camera_);
  scaleDialog_->SetCalibration(camera_);
  view_->SetCalibrationFrame(camera_);
  Calibration& c = host_.Camera(camera_);
  // The window starts in the scale layout for a single camera already set to linear sizing, or for
  // any camera that is not ready. For example, a ready camera among two starts in the calibration
  // layout, and an unready one starts in the scale layout.
  const bool scale = (host_.CameraCount() == 1 && c.UsesLinearSizing()) || !c.IsReady();
  SetLayout(scale ? kScaleLayout : kCalibLayout);
  ShowCameraName();
}

CalibrationWindow::~CalibrationWindow() {
  // A field the closing leaves is read now, while the window is whole; the focus changes of
  // its destruction then reach no panel.
  if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
    focus->clearFocus();
  // After this call, the panels' focus-out handlers (such as ScaleDialog's length and relation
  // fields) no longer act on the window being destroyed.
  for (CalibPanel* panel : findChildren<CalibPanel*>()) panel->WindowClosing();
}

void CalibrationWindow::BuildToolbar() {
  toolbar_ = addToolBar(QStringLiteral("Calibration"));
  toolbar_->setMovable(false);
  QFont font = toolbar_->font();
  font.setPointSize(10);
  toolbar_->setFont(font);
  AddButton(kPreviousCamera);
  AddButton(kNextCamera);
  toolbar_->addSeparator();
  cameraName_ = TextGadget(kNameChars, toolbar_);
  cameraName_->setObjectName("cameraName");
  toolbar_->addWidget(cameraName_);
  toolbar_->addSeparator();
  position_ = TextGadget(kPositionChars, toolbar_);
  position_->setObjectName("position");
  toolbar_->addWidget(position_);
  toolbar_->addSeparator();
  AddButton(CalibView::kToggleFit);
  AddButton(CalibView::kZoomIn);
  AddButton(CalibView::kZoomOut);
  toolbar_->addSeparator();
  AddButton(CalibView::kFilter);
  AddButton(CalibView::kGamma);
  toolbar_->addSeparator();
  AddButton(kExit);
}

void CalibrationWindow::AddButton(int id) {
  const auto [hint, tip] = Hint(id);
  auto* action = new QAction(bitmaps::Icon(id), tip, this);
  action->setStatusTip(hint);
  action->setObjectName(QString::number(id));
  // Only the fit toggle is checkable. actions_ keeps every action so that UpdateCommands can
  // refresh it.
  action->setCheckable(id == CalibView::kToggleFit);
  connect(action, &QAction::triggered, this, [this, id] { Command(id); });
  toolbar_->addAction(action);
  actions_[id] = action;
}

int CalibrationWindow::Run(bool maximised) {
  if (maximised)
    showMaximized();
  else
    showNormal();
  // The picture gets the focus so that keys go to the view first.
  view_->setFocus();
  QEventLoop loop;
  loop_ = &loop;
  // This is reset on each run, so an earlier desktop end does not colour this result.
  endedByDesktop_ = false;
  int result = 0;
  {
    // The desktop's end leaves the window as Exit does, once the dialogs in front have gone.
    const ownloops::Running running([this] {
      endedByDesktop_ = true;
      Exit();
    });
    result = loop.exec();
  }
  // Once the loop has returned, Exit no longer reaches it.
  loop_ = nullptr;
  // When the desktop ends the program, Exit makes the loop return kLeft, but Run reports
  // kEndedByDesktop instead.
  return endedByDesktop_ ? kEndedByDesktop : result;
}

void CalibrationWindow::Exit() {
  // Without a running loop, before Run or after it returns, this does nothing.
  if (loop_) loop_->exit(kLeft);
}

void CalibrationWindow::keyPressEvent(QKeyEvent* event) {
  // A key no control took (the picture passes Esc on, and with no control focused the window
  // gets it) goes to the dialog on show, as if it had the focus: Esc leaves from anywhere.
  CalibPanel* panel = layout_ == kScaleLayout ? static_cast<CalibPanel*>(scaleDialog_)
                                              : static_cast<CalibPanel*>(calibDialog_);
  // Only the visible panel gets the key.
  panel->Key(event);
}

void CalibrationWindow::closeEvent(QCloseEvent* event) {
  // Closing leaves the loop; the creator destroys the window.
  event->ignore();
  Exit();
}

void CalibrationWindow::SetLayout(int mode) {
  layout_ = mode;
  const bool scale = mode == kScaleLayout;
  calibDialog_->setVisible(!scale);
  scaleDialog_->setVisible(scale);
  // The layout becomes the camera's linear-sizing flag. Choosing a method in the scale panel
  // switches to kCalibLayout, which clears the flag.
  host_.Camera(camera_).SetFlag(kFlagLinearSizing, scale);
  // The view returns to points mode, is repainted and takes the focus back from whichever panel
  // was clicked.
  view_->SetMode(CalibView::kPointsMode);
  view_->viewport()->update();
  view_->setFocus();
  UpdateDialogs();
}

void CalibrationWindow::UpdateDialogs() {
  // Both panels are refreshed, including the hidden one.
  calibDialog_->UpdateValues();
  scaleDialog_->UpdateValues();
  UpdateCommands();
}

QString CalibrationWindow::CameraNameText() const { return cameraName_->text(); }
QString CalibrationWindow::PositionText() const { return position_->text(); }

void CalibrationWindow::ShowCameraName() {
  // The camera's name is the name part of its sequence file.
  cameraName_->setText(QString::fromStdString(FileName(host_.SequenceFile(camera_)).Name()));
}

void CalibrationWindow::ShowViewCaption(const QString& caption) {
  if (viewCaption_) viewCaption_->setText(caption);
}

void CalibrationWindow::ShowPosition(double x, double y, bool onPoint) {
  Calibration* c = view_->CalibrationOnShow();
  // Without a calibration on show, the read-out keeps its last text.
  if (!c) return;
  const QString text = QString::fromStdString(::PositionText(*c, x, y, onPoint));
  position_->setText(text);
  position_->setToolTip(text);
}

void CalibrationWindow::SwitchCamera(int number) {
  // CommandEnabled keeps number within 1 to CameraCount for the toolbar's buttons.
  camera_ = number;
  calibDialog_->SetCalibration(camera_);
  view_->SetCalibrationFrame(camera_);
  ShowCameraName();
  UpdateCommands();
}

void CalibrationWindow::Command(int id) {
  // Disabled ids are ignored even when called directly. For example, kNextCamera on the last
  // camera does nothing.
  if (!CommandEnabled(id)) return;
  switch (id) {
    case kPreviousCamera:
      SwitchCamera(camera_ - 1);
      return;
    case kNextCamera:
      SwitchCamera(camera_ + 1);
      return;
    case kExit:
      Exit();
      return;
    default:
      // After a view command, states such as the fit toggle's checked state may have changed, so
      // the toolbar is refreshed.
      view_->Command(id);
      UpdateCommands();
  }
}

bool CalibrationWindow::CommandEnabled(int id) const {
  switch (id) {
    case kPreviousCamera:
      // Cameras count from 1. With three cameras, Previous is disabled on camera 1 and Next on
      // camera 3.
      return camera_ > 1;
    case kNextCamera:
      return camera_ < host_.CameraCount();
    case kExit:
      return true;
    default: {
      bool enabled = false, checked = false;
      // This is false for any id the view does not report a state for, as well as for one it
      // reports as disabled.
      return view_ && view_->CommandState(id, enabled, checked) && enabled;
    }
  }
}

void CalibrationWindow::UpdateCommands() {
  for (auto& [id, action] : actions_) {
    action->setEnabled(CommandEnabled(id));
    bool enabled = false, checked = false;
    // The checked state is copied only for ids the view reports on; the camera and exit actions
    // keep theirs.
    if (view_ && view_->CommandState(id, enabled, checked)) action->setChecked(checked);
  }
}
