/*
 * The client area holds document and analysis children and answers their commands through a static
 * table that maps each id to a handler and an enabler. Analysis windows are opened for the
 * document found by AnalysisDocument, captioned with the running serial_, sized around their
 * layout and placed beside that document's child. The arrangement commands, Close All and Smart
 * Tile act on the children, with Smart Tile handed to the owned TSmartTile. An application-wide
 * event filter takes Ctrl+F4 for this window's children. The icons and the stick-figure factory
 * are registered in the constructor, before any analysis window can be opened.
 */
#include "app/ui/mdiclient.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStyle>
#include <QToolBar>

#include "analysis/anlwinkind.h"
#include "analysis/ui/anlwin.h"
#include "analysis/ui/anlwinlayout.h"
#include "analysis/ui/stickfigureframe.h"
#include "app/resource.h"
#include "app/cascade.h"
#include "app/ui/documentchild.h"
#include "app/ui/tsmarttile.h"
#include "app/zorvatrackapp.h"
#include "base/app_ids.h"
#include "base/ui/bitmaps.h"
#include "base/ui/unitsorigindlg.h"
#include "objects/resobjseq.h"
#include "platform/strings.h"

namespace {

constexpr int kAnalysisIcon = 23400, k3DIcon = 23401;
constexpr int kCascade = 24361, kTile = 24362, kArrangeIcons = 24364, kCloseAll = 24365;
constexpr int kSmartTile = 24367, kOriginUnits = 24372, kRedockToolbar = 24373;
// Passed to SequenceIterator in StateOf: a document counts as having an analysable sequence when
// the iterator built with this mask starts on one.
constexpr std::uint32_t kAnalysableMask = 0x103;

// A small plot: the picture of an analysis child.
void RegisterIcons() {
  // Both icons are registered together, so testing the first one is enough to make a second
  // construction skip registering them again.
  if (bitmaps::Has(kAnalysisIcon)) return;
  bitmaps::Register(kAnalysisIcon, [](QPainter& p, bool) {
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(2, 1, 2, 14);
    p.drawLine(2, 14, 15, 14);
    p.setPen(QPen(Qt::red, 1.5));
    p.drawPolyline(QPolygonF({QPointF(3, 11), QPointF(6, 5), QPointF(9, 9), QPointF(14, 3)}));
  });
  // A stick figure: a trunk, two legs and a line of arms.
  bitmaps::Register(k3DIcon, [](QPainter& p, bool) {
    p.setPen(QPen(Qt::blue, 1.5));
    p.drawPolyline(QPolygonF({QPointF(8, 2), QPointF(8, 8), QPointF(4, 14)}));
    p.drawLine(8, 8, 12, 14);
    p.drawLine(3, 5, 13, 5);
  });
}

// A null document gives the default-constructed state. Otherwise present is set, hasObjectModel
// follows a nonzero ModelId, and hasAnalysableSequence is set only when the document has sequences
// and the iterator finds a current one.
AnalysisDocumentState StateOf(const Resource* doc) {
  AnalysisDocumentState s;
  if (!doc) return s;
  s.present = true;
  s.hasObjectModel = doc->ModelId() != 0;
  if (const ResObjectSequences* sequences = doc->ObjectSequences())
    s.hasAnalysableSequence = SequenceIterator(*sequences, kAnalysableMask).Current() != nullptr;
  return s;
}

}  // namespace

ZorvatrackMDIClient::ZorvatrackMDIClient(QWidget* parent)
    : QMdiArea(parent), smartTile_(std::make_unique<TSmartTile>(this)) {
  // The workspace colour of the desktop behind the document windows.
  setBackground(palette().brush(QPalette::Dark));
  RegisterIcons();
  // CeAnalysisWindow feeds HasStickFigureFactory into its decision, so the analysis commands
  // depend on this registration.
  AnlWinLayout::SetStickFigureFactory(MakeStickFigureFrame);
  // Ctrl+F4 closes the active window, as on every MDI program (the child's own Ctrl+W too). Each
  // child's window menu claims the key as well, which leaves it ambiguous: it is taken here
  // before the shortcuts see it.
  qApp->installEventFilter(this);
}

// The filter sees the key events of every widget in the program. It acts only on widgets in this
// client's own top-level window, and only on Ctrl alone with F4. The accepted ShortcutOverride
// returns false so that the key still arrives as a KeyPress instead of going to the ambiguous
// shortcuts. The KeyPress returns true, which consumes it after closing the current child; with no
// child, nothing closes.
bool ZorvatrackMDIClient::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::KeyPress;
  if (press || event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::ControlModifier && widget &&
        widget->window() == window()) {
      event->accept();
      if (press)
        if (QMdiSubWindow* child = currentSubWindow()) child->close();
      return press;
    }
  }
  return QMdiArea::eventFilter(watched, event);
}

ZorvatrackMDIClient::~ZorvatrackMDIClient() = default;

// The table is built once on first use. The kind range is split at kFirstCenterOfMass so that the
// body-model commands get their own enabler, and kAlterSequences is always disabled.
const platform::CommandTable& ZorvatrackMDIClient::Commands() const {
  using M = ZorvatrackMDIClient;
  static const platform::CommandEntry entries[] = {
      platform::CommandRange<&M::CmAnalysisWindow, &M::CeAnalysisWindow>(
          anlcmd::kFirstKind, anlcmd::kFirstCenterOfMass - 1),
      platform::CommandRange<&M::CmAnalysisWindow, &M::CeAnalysisWindowCM>(
          anlcmd::kFirstCenterOfMass, anlcmd::kLastKind),
      platform::Command<&M::CmAnalysisWindow, &M::CeAnalysisWindow>(anlcmd::kStickFigure),
      platform::Enabler<&M::CeNever>(anlcmd::kAlterSequences),
      platform::Command<&M::CmSmartTile, &M::CeSmartTile>(kSmartTile),
      platform::Command<&M::CmRedockToolbar, &M::CeRedockToolbar>(kRedockToolbar),
      platform::Command<&M::CmOriginUnits>(kOriginUnits),
      platform::Command<&M::CmWindowArrangement, &M::CeActiveChild>(kCascade),
      platform::Command<&M::CmWindowArrangement, &M::CeActiveChild>(kTile),
      platform::Command<&M::CmWindowArrangement, &M::CeActiveChild>(kArrangeIcons),
      platform::Command<&M::CmWindowArrangement, &M::CeActiveChild>(kCloseAll),
      platform::Command<&M::CmPrint, &M::CePrint>(cmd::kPrint),
      platform::Command<&M::CmPrinterSetup, &M::CePrint>(cmd::kPrinterSetup),
      platform::Command<&M::CmPageSetup, &M::CePrint>(cmd::kPageSetup),
  };
  static const platform::CommandTable table{entries};
  return table;
}

AnlWinLayout* ZorvatrackMDIClient::ActiveAnalysisLayout() const {
  QMdiSubWindow* child = currentSubWindow();
  return child ? qobject_cast<AnlWinLayout*>(child->widget()) : nullptr;
}

// The application's active document comes first. Only without one does the active analysis
// layout's resource count, and null results when neither exists.
Resource* ZorvatrackMDIClient::AnalysisDocument() const {
  if (g_App)
    if (Resource* doc = g_App->GetActiveDocument()) return doc;
  AnlWinLayout* layout = ActiveAnalysisLayout();
  return layout ? dynamic_cast<Resource*>(layout->GetResource()) : nullptr;
}

// Next(nullptr) yields the first document in the list, so the enable decision weighs the first
// document, the analysis document and whether a stick-figure factory is registered.
void ZorvatrackMDIClient::CeAnalysisWindow(platform::CommandEnabler& ce) {
  ce.Enable(AnalysisWindowEnabled(ce.id, StateOf(g_ResourceList.Next(nullptr)),
                                  StateOf(AnalysisDocument()),
                                  AnlWinLayout::HasStickFigureFactory()));
}

void ZorvatrackMDIClient::CmAnalysisWindow(int id) { OpenAnalysisWindow(id); }

// serial_ rises before the layout is built, so the first window is numbered 1, and a Create3D that
// returns null still uses a number.
AnlWinLayout* ZorvatrackMDIClient::OpenAnalysisWindow(int id) {
  Resource* doc = AnalysisDocument();
  if (!doc) return nullptr;
  const int kind = KindOfCommand(id);
  // A negative kind means the id names no analysis kind; of those ids, only the stick figure opens
  // a window, the 3D layout.
  if (kind < 0 && id != anlcmd::kStickFigure) return nullptr;
  ++serial_;
  const std::string caption = AnalysisWindowCaption(
      serial_, std::string(platform::LoadString(32058)), doc->Caption());
  const int frame = doc->CurrentFrame();
  AnlWinLayout* layout = kind < 0 ? AnlWinLayout::Create3D(nullptr, caption, frame, doc)
                                  : new AnlWinLayout(nullptr, caption, frame, doc, kind);
  if (!layout) return nullptr;
  QMdiSubWindow* child = addSubWindow(layout);
  // Closed analysis windows are deleted rather than hidden.
  child->setAttribute(Qt::WA_DeleteOnClose);
  child->setWindowIcon(bitmaps::Icon(layout->Is3D() ? k3DIcon : kAnalysisIcon));
  child->setWindowTitle(QString::fromStdString(caption));
  layout->SetupWindow();
  // The frame around the layout's client size.
  const QSize frame3 = child->size() - child->contentsRect().size();
  child->resize(layout->size() + (frame3.isValid() ? frame3 : QSize()));
  PlaceBesideDocument(child, doc);
  child->show();
  setActiveSubWindow(child);
  if (AnlWin* w = layout->Window2D()) w->Repaint();
  return layout;
}

// Walks up from the document's window to the enclosing sub-window; with none, the child stays
// where addSubWindow put it. Example: a document spanning x 0..399 and a child 300 wide give x =
// 400, which fits a viewport 800 wide; in one 650 wide, 700 ≥ 650, so x = 20.
void ZorvatrackMDIClient::PlaceBesideDocument(QMdiSubWindow* child, Resource* document) {
  auto* docWidget = qobject_cast<QWidget*>(document->WindowObject());
  QMdiSubWindow* docChild = nullptr;
  for (QWidget* w = docWidget; w && !docChild; w = w->parentWidget())
    docChild = qobject_cast<QMdiSubWindow*>(w);
  if (!docChild) return;
  const QRect d = docChild->geometry();
  int x = d.right() + 1;
  if (x + child->width() >= viewport()->width()) x = d.left() + 20;
  child->move(x, d.top());
}

void ZorvatrackMDIClient::CeActiveChild(platform::CommandEnabler& ce) {
  ce.Enable(currentSubWindow() != nullptr);
}

bool ZorvatrackMDIClient::SmartTile() { return smartTile_->SmartTile(); }

void ZorvatrackMDIClient::CmWindowArrangement(int id) {
  switch (id) {
    case kCascade:
      Cascade();
      break;
    case kTile:
      tileSubWindows();
      break;
    case kArrangeIcons:
      // Minimised children line up along the bottom edge.
      for (int x = 0; QMdiSubWindow* c : subWindowList())
        if (c->isMinimized()) {
          c->move(x, viewport()->height() - c->height());
          x += c->width();
        }
      break;
    case kCloseAll:
      CloseAll();
      break;
    default:
      break;
  }
}

// Children whose widget is not a DocumentChild, such as analysis windows, are not asked but still
// close. CloseAgreed runs before closing, so each document's own close handler does not ask a
// second time.
void ZorvatrackMDIClient::CloseAll() {
  // Every document is asked before any window closes, as at exit: a Cancel leaves them all.
  std::vector<DocumentChild*> documents;
  for (QMdiSubWindow* child : subWindowList())
    if (auto* doc = dynamic_cast<DocumentChild*>(child->widget())) documents.push_back(doc);
  for (DocumentChild* doc : documents)
    if (!doc->CanClose()) return;
  for (DocumentChild* doc : documents) doc->CloseAgreed();
  closeAllSubWindows();
}

void ZorvatrackMDIClient::Cascade() {
  // The active window ends up in front, the others behind it in their stacking order.
  std::vector<QMdiSubWindow*> shown;
  // StackingOrder lists the bottom-most child first. Raising in that order leaves the top-most,
  // active child in front, and each offset of one title-bar height leaves the title bars behind it
  // visible.
  for (QMdiSubWindow* c : subWindowList(QMdiArea::StackingOrder))
    if (c->isVisible() && !c->isMinimized()) shown.push_back(c);
  if (shown.empty()) return;
  const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, shown.front());
  const QRect v = viewport()->rect();
  const std::vector<TileRect> rects =
      CascadeRects(static_cast<int>(shown.size()), v.width(), v.height(), step);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Maximised children are made normal first, so that they leave the maximised state before
    // their cascade rectangle is set.
    if (shown[i]->isMaximized()) shown[i]->showNormal();
    const TileRect& r = rects[i];
    shown[i]->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    shown[i]->raise();
  }
}

void ZorvatrackMDIClient::CmRedockToolbar() {
  if (!g_App || !g_App->MainWindow() || !g_App->Toolbar()) return;
  QToolBar* bar = g_App->Toolbar();
  // Removing the toolbar and adding it back returns it to the top area even when it floats;
  // removeToolBar also hides it, hence the show.
  g_App->MainWindow()->removeToolBar(bar);
  g_App->MainWindow()->addToolBar(Qt::TopToolBarArea, bar);
  bar->show();
}

void ZorvatrackMDIClient::CmOriginUnits() {
  UnitsOriginDlg dialog(g_App ? g_App->MainWindow() : nullptr);
  // Any result other than 1 changes nothing; after an accepted dialog, every open document
  // recomputes its object sequences and updates its views.
  if (dialog.Execute() != 1) return;
  for (Resource* doc = g_ResourceList.Next(nullptr); doc; doc = g_ResourceList.Next(doc)) {
    doc->RecalcObjectSequences(0);
    doc->UpdateViews();
  }
}
