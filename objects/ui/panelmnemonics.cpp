#include "objects/ui/panelmnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QShortcutEvent>

namespace {

constexpr char kPanelMark[] = "mnemonicsInPanelOnly";

// The marked panel that holds w, or null.
QWidget* PanelOf(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (w->property(kPanelMark).toBool()) return w;
  return nullptr;
}

bool Usable(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

// Opens the menu of the menu bar whose title has the letter; false when none has.
bool OpenMenu(QWidget* window, const QKeySequence& key) {
  auto* bar = window ? window->findChild<QMenuBar*>() : nullptr;
  if (!bar) return false;
  for (QAction* action : bar->actions())
    if (action->isVisible() && action->isEnabled() &&
        QKeySequence::mnemonic(action->text()) == key) {
      bar->setActiveAction(action);
      return true;
    }
  return false;
}

// What the mnemonic does: a label hands the focus to its buddy, a button is pressed.
void Act(QWidget* target) {
  target->setFocus(Qt::ShortcutFocusReason);
  if (auto* button = qobject_cast<QAbstractButton*>(target)) button->animateClick();
}

}  // namespace

void PanelMnemonics::Install() {
  static QPointer<PanelMnemonics> installed;
  if (installed || !qApp) return;
  installed = new PanelMnemonics(qApp);
  qApp->installEventFilter(installed);
}

void PanelMnemonics::MarkPanel(QWidget* panel) {
  panel->setProperty(kPanelMark, true);
  Install();
}

QWidget* PanelMnemonics::Target(QWidget* panel, const QKeySequence& key) {
  for (QLabel* label : panel->findChildren<QLabel*>())
    if (Usable(label->buddy()) && QKeySequence::mnemonic(label->text()) == key)
      return label->buddy();
  for (QAbstractButton* button : panel->findChildren<QAbstractButton*>())
    if (Usable(button) && QKeySequence::mnemonic(button->text()) == key) return button;
  return nullptr;
}

bool PanelMnemonics::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Shortcut || !watched->isWidgetType()) return false;
  const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
  auto* receiver = static_cast<QWidget*>(watched);
  QWidget* focusPanel = PanelOf(QApplication::focusWidget());
  QWidget* receiverPanel = PanelOf(receiver);
  if (receiverPanel == focusPanel) return false;  // Qt's own way: no panel stands between
  if (focusPanel) {
    if (QWidget* target = Target(focusPanel, key)) {
      Act(target);
      return true;
    }
  }
  if (!receiverPanel) return false;  // the menu bar or the window's own key
  // A panel's key while the focus is elsewhere: the menu bar's, or nothing.
  OpenMenu(receiver->window(), key);
  return true;
}
