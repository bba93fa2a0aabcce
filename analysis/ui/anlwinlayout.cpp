/*
 * Lays out an analysis MDI child around either a 2D AnlWin or a 3D window made by a process-wide
 * factory. It routes that window's commands and the document's notices through itself. For 2D it
 * owns three value panes, hidden at first. The flags crosshairByte_ and frameByte_ pick which pane
 * shows, SwitchPane gives that pane to the window and resizes the MDI child, and ArrangePanes
 * splits the width between pane and window on each resize. In 3D, window2D_ stays null, so the 2D
 * commands do nothing. The layout registers as an AnalysisLink when built and unregisters on
 * CloseWindow and destruction.
 */
#include "analysis/ui/anlwinlayout.h"

#include <QFontDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "analysis/anlwinkind.h"
#include "analysis/ui/analysisfont.h"
#include "analysis/ui/anlwin.h"
#include "analysis/ui/exportanalyzedlg.h"
#include "analysis/ui/valuepanes.h"
#include "base/document.h"
#include "platform/strings.h"

namespace {

// A function-local static, so the hook exists at first use; it stays empty until
// SetStickFigureFactory fills it.
AnlWinLayout::StickFigureFactory& Factory() {
  static AnlWinLayout::StickFigureFactory factory;
  return factory;
}

// Empty until SetFontChooser fills it; CmSelectFonts then falls back to QFontDialog.
AnlWinLayout::FontChooser& Chooser() {
  static AnlWinLayout::FontChooser chooser;
  return chooser;
}

}  // namespace

// The 2D window is also framed_. Its commands come back through DispatchCommand and
// DispatchEnabler, so they pass through this layout's table.
AnlWinLayout::AnlWinLayout(QWidget* parent, const std::string& title, int currentFrame,
                           Document* document, int kind)
    : QWidget(parent), document_(document) {
  setFocusPolicy(Qt::StrongFocus);
  window2D_ = new AnlWin(this, title, currentFrame, document, kind);
  framed_ = window2D_;
  combined_ = new FadenkreuzeBarDB(this);
  crosshairPane_ = new FadenkreuzeDB(this);
  framePane_ = new BarDB(this);
  for (QWidget* p : {static_cast<QWidget*>(combined_), static_cast<QWidget*>(crosshairPane_),
                     static_cast<QWidget*>(framePane_)})
    p->hide();
  window2D_->SetCommandSink([this](int id) { DispatchCommand(id); },
                            [this](platform::CommandEnabler& ce) { DispatchEnabler(ce); });
  RegisterAnalysisLink(this);
}

// window2D_ stays null here, which turns off the 2D-only commands and the pane switching.
AnlWinLayout::AnlWinLayout(QWidget* parent, Document* document, AnalysisFramed* framed)
    : QWidget(parent), document_(document) {
  Frame(framed);
  RegisterAnalysisLink(this);
}

// Reparents the framed widget and its fixed pane to the layout. A null framed leaves the layout
// empty, which Create3D relies on before the factory runs.
void AnlWinLayout::Frame(AnalysisFramed* framed) {
  framed_ = framed;
  if (!framed_) return;
  framed_->Widget()->setParent(this);
  if (QWidget* pane = framed_->FixedPane()) pane->setParent(this);
}

AnlWinLayout::~AnlWinLayout() { UnregisterAnalysisLink(this); }

void AnlWinLayout::SetStickFigureFactory(StickFigureFactory factory) {
  Factory() = std::move(factory);
}

bool AnlWinLayout::HasStickFigureFactory() { return static_cast<bool>(Factory()); }

// The layout is built first so the factory can parent the 3D window to it. If the factory returns
// null, the half-built layout is deleted and null is returned.
AnlWinLayout* AnlWinLayout::Create3D(QWidget* parent, const std::string& title, int currentFrame,
                                     Document* document) {
  if (!Factory()) return nullptr;
  auto* layout = new AnlWinLayout(parent, document, nullptr);
  AnalysisFramed* framed = Factory()(layout, title, currentFrame, document);
  if (!framed) {
    delete layout;
    return nullptr;
  }
  layout->Frame(framed);
  return layout;
}

void AnlWinLayout::SetFontChooser(FontChooser chooser) { Chooser() = std::move(chooser); }

bool AnlWinLayout::Is3D() const { return framed_ && framed_->Is3D(); }

// Width is the client width plus any shown pane. A 150-pixel pane gives 550x400.
void AnlWinLayout::SetupWindow() {
  resize(kClientWidth + (ShownPane() ? ShownPane()->width() : 0), kClientHeight);
  // The window is laid out at its size before it builds its plot.
  ArrangePanes();
  if (window2D_) window2D_->SetupWindow();
  if (window2D_) {
    window2D_->SetPaintingAllowed(true);
    // No pane is handed to the window yet; SwitchPane hands one over when a pane command selects
    // it.
    window2D_->SetValueDialogs(nullptr, nullptr, nullptr);
  }
  if (QWidget* pane = ShownPane()) pane->show();
}

// Both flags set gives the combined pane, one flag gives its own pane, and neither gives null.
ValuePane* AnlWinLayout::SelectedPane() const {
  if (crosshairByte_ && frameByte_) return combined_;
  if (crosshairByte_) return crosshairPane_;
  if (frameByte_) return framePane_;
  return nullptr;
}

// 3D shows its fixed pane, 2D the selected value pane, and a layout with no framed window shows
// none.
QWidget* AnlWinLayout::ShownPane() const {
  if (!framed_) return nullptr;
  if (!window2D_) return framed_->FixedPane();
  return SelectedPane();
}

// panePosition_ 0 puts the pane at the left; any other value puts it at the right. With w = 550, a
// 150-pixel pane on the right starts at x = 400 and the plot gets 0..400. Widths clamp at 0 when
// the layout is narrower than the pane.
void AnlWinLayout::ArrangePanes() {
  if (!framed_) return;
  QWidget* pane = ShownPane();
  const int paneWidth = pane ? pane->width() : 0;
  const int w = width(), h = height();
  QWidget* framed = framed_->Widget();
  if (!pane) {
    framed->setGeometry(0, 0, w, h);
    return;
  }
  if (panePosition_ == 0) {
    pane->setGeometry(0, 0, paneWidth, h);
    framed->setGeometry(paneWidth, 0, std::max(0, w - paneWidth), h);
  } else {
    pane->setGeometry(std::max(0, w - paneWidth), 0, paneWidth, h);
    framed->setGeometry(0, 0, std::max(0, w - paneWidth), h);
  }
}

void AnlWinLayout::resizeEvent(QResizeEvent*) { ArrangePanes(); }

// Crosshairs are off during the switch and back on after it. delta is the width change: from no
// pane to a 150-pixel pane it is +150. The old pane is hidden only when it differs from the new
// one.
void AnlWinLayout::SwitchPane(QWidget* before) {
  ValuePane* now = SelectedPane();
  const int delta = (now ? now->width() : 0) - (before ? before->width() : 0);
  window2D_->SetCrosshairsEnabled(false);
  FitFrameToPane(now, delta);
  if (before && before != now) before->hide();
  if (now) now->show();
  ArrangePanes();
  window2D_->SetValueDialogs(now == combined_ ? combined_ : nullptr,
                             now == crosshairPane_ ? crosshairPane_ : nullptr,
                             now == framePane_ ? framePane_ : nullptr);
  window2D_->SetCrosshairsEnabled(true);
}

// Reads the width before setMinimumWidth, because raising the minimum can resize the layout at
// once. The minimum is the pane width plus kMinPlotWidth.
void AnlWinLayout::FitFrameToPane(const QWidget* pane, int delta) {
  auto* child = qobject_cast<QMdiSubWindow*>(parentWidget());
  // The sizes before the new minimum, which may stretch the layout at once.
  const int plain = width();
  QRect frame = child ? child->geometry() : QRect();
  setMinimumWidth(pane ? pane->width() + kMinPlotWidth : 0);
  if (delta == 0) return;
  // Outside an MDI area the layout resizes itself by delta, but never below its new minimum.
  if (!child) {
    resize(std::max(plain + delta, minimumWidth()), height());
    return;
  }
  // A maximised (or minimised) child has the area's size: the pane takes its room from the
  // plot, and nothing behind the child comes to light.
  if (child->isMaximized() || child->isMinimized() || child->isFullScreen()) return;
  // A restored child grows so that the plot keeps its size, but stays inside the area: it moves
  // left rather than pass the area's right edge, and is never wider than the area.
  const int narrowest = minimumWidth() + frame.width() - plain;
  frame.setWidth(std::max(frame.width() + delta, narrowest));
  if (QMdiArea* area = child->mdiArea()) {
    const int areaWidth = area->viewport()->width();
    // Caps the child at the area's width, but not below narrowest. A child at x = 500 with width
    // 420 in an 800-wide area has right edge 919, so it moves left to 380.
    frame.setWidth(std::min(frame.width(), std::max(areaWidth, narrowest)));
    if (frame.right() >= areaWidth) frame.moveLeft(std::max(0, areaWidth - frame.width()));
  }
  child->setGeometry(frame);
}

// The shown pane is taken before the flag flips, so SwitchPane can measure the width change.
void AnlWinLayout::CmCrosshairPane(int id) {
  if (!window2D_) return;
  QWidget* before = ShownPane();
  crosshairByte_ = !crosshairByte_;
  SwitchPane(before);
  window2D_->ToggleCrosshairs(id);
  window2D_->RefreshPanes();
  window2D_->Repaint();
}

// The window's frame marker follows the flag before the pane switches.
void AnlWinLayout::CmFrameNumberPane() {
  if (!window2D_) return;
  QWidget* before = ShownPane();
  frameByte_ = !frameByte_;
  window2D_->SetMarkerShown(frameByte_);
  SwitchPane(before);
  window2D_->RefreshPanes();
  window2D_->Repaint();
}

// Swaps between 0 (left) and 2 (right); the layout starts at 2.
void AnlWinLayout::CmPanePosition() {
  panePosition_ = panePosition_ == 2 ? 0 : 2;
  ArrangePanes();
  update();
}

// A cancelled dialog or an empty answer from the chooser keeps the font, but the framed window and
// the document's views are still told.
void AnlWinLayout::CmSelectFonts() {
  std::optional<QFont> chosen;
  if (Chooser()) {
    chosen = Chooser()(AnalysisFont());
  } else {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, AnalysisFont(), nullptr, "Select Fonts",
                                            QFontDialog::ScalableFonts);
    if (ok) chosen = font;
  }
  if (chosen) AnalysisFont() = *chosen;
  if (framed_) framed_->FontChanged();
  if (document_) document_->UpdateViews();
}

// Ids outside these cases and outside the style range are ignored.
void AnlWinLayout::Cm2D(int id) {
  if (!window2D_) return;
  using namespace anlcmd;
  switch (id) {
    case kInterpolate:
      window2D_->OnInterpolateGaps();
      break;
    case kLowPass:
      window2D_->OnLowPass();
      break;
    case kApproximate:
      window2D_->OnApproximate();
      break;
    case kCoordinates:
      window2D_->OnAlterValues();
      break;
    case kDisplayStyle:
      window2D_->OnDisplayStyle();
      break;
    case kStyleByMouse:
      window2D_->ArmStyleDrag();
      break;
    case kFit:
      window2D_->OnFit();
      break;
    case kImport:
      window2D_->OnImportData();
      break;
    case kEndImport:
      window2D_->OnEndImport();
      break;
    default:
      if ((id >= kFirstStyle && id <= kLastStyle) || id == kFollowWindowStyle)
        window2D_->SetSelectedStyle(id);
      break;
  }
}

void AnlWinLayout::CmExportAnalysisData() {
  if (document_) RunAnalysisExport(this, *document_);
}

void AnlWinLayout::CmZoom(int id) {
  if (window2D_) window2D_->OnZoom(id);
}

// For the pane-position command only the text is set, chosen by 2D or 3D and by the current side.
// Every other command is disabled in 3D and left to the 2D window's enabler in 2D.
void AnlWinLayout::CeAnalysisCommand(platform::CommandEnabler& ce) {
  if (ce.id == anlcmd::kPanePosition) {
    const int text = window2D_ ? (panePosition_ == 0 ? 32055 : 32054)
                               : (panePosition_ == 0 ? 32057 : 32056);
    ce.SetText(std::string(platform::LoadString(text)));
    return;
  }
  if (!window2D_) {
    ce.Enable(false);
    return;
  }
  window2D_->EnableCommand(ce);
}

void AnlWinLayout::CeZoom(platform::CommandEnabler& ce) {
  if (!window2D_) {
    ce.Enable(false);
    return;
  }
  window2D_->EnableCommand(ce);
}

const platform::CommandTable& AnlWinLayout::Commands() const {
  using L = AnlWinLayout;
  using namespace anlcmd;
  // Built once per process. Rows with no enabler leave enabling to the command framework.
  static const platform::CommandEntry entries[] = {
      platform::CommandRange<&L::Cm2D, &L::CeAnalysisCommand>(kAlterSequences, kApproximate),
      platform::CommandRange<&L::Cm2D, &L::CeAnalysisCommand>(kImport, kEndImport),
      platform::Command<&L::CmExportAnalysisData>(kExport),
      platform::CommandRange<&L::Cm2D, &L::CeAnalysisCommand>(kCoordinates, kDisplayStyle),
      platform::Command<&L::Cm2D>(kStyleByMouse),
      platform::CommandRange<&L::Cm2D>(kFirstStyle, kLastStyle),
      platform::Command<&L::Cm2D>(kFollowWindowStyle),
      platform::Command<&L::Cm2D, &L::CeAnalysisCommand>(kFit),
      platform::CommandRange<&L::CmZoom, &L::CeZoom>(kZoomIn, kZoomOut),
      platform::CommandRange<&L::CmCrosshairPane, &L::CeAnalysisCommand>(kReticules,
                                                                         kReticulesOld),
      platform::Command<&L::CmCrosshairPane, &L::CeAnalysisCommand>(kReticulesMenu),
      platform::Command<&L::CmFrameNumberPane, &L::CeAnalysisCommand>(kFrameNumbers),
      platform::Command<&L::CmFrameNumberPane, &L::CeAnalysisCommand>(kFrameNumbersMenu),
      platform::Command<&L::CmSelectFonts>(kFonts),
      platform::Command<&L::CmPanePosition, &L::CeAnalysisCommand>(kPanePosition),
  };
  static const platform::CommandTable table{entries};
  return table;
}

bool AnlWinLayout::ShowsDocument(const Document& document) const {
  return framed_ && framed_->ShowsDocument(document);
}

// 0 once CloseWindow has dropped the document.
unsigned AnlWinLayout::DocumentSerial() const { return document_ ? document_->Serial() : 0; }

void AnlWinLayout::GoToFrame(int frame) {
  if (framed_) framed_->GoToFrame(frame);
}

// The serial is not used; the framed window rebuilds from the frame alone.
void AnlWinLayout::RebuildCurves(int frame, unsigned) {
  if (framed_) framed_->RebuildCurves(frame);
}

void AnlWinLayout::AddObjectSequence(ResObjectSequence* sequence) {
  if (framed_) framed_->AddObjectSequence(sequence);
}

void AnlWinLayout::RemoveObjectSequence(ResObjectSequence* sequence) {
  if (framed_) framed_->RemoveObjectSequence(sequence);
}

// Unregisters first so no more notices arrive during the close. Clearing document_ makes
// DocumentSerial return 0 and turns the export into a no-op.
void AnlWinLayout::CloseWindow() {
  UnregisterAnalysisLink(this);
  document_ = nullptr;
  if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget())) child->close();
  else close();
}
