#pragma once

// PanelMnemonics: the Alt+letter keys of the panels docked beside the image views. A panel's
// mnemonic acts only while the focus is inside that panel, as a dialog's act only within the
// dialog; elsewhere in the main window Alt+letter opens the menu of the menu bar that has the
// letter. Qt would otherwise hand a key that a panel and the menu bar share to each in turn, so
// that every second Alt+O went to the panel.

#include <QKeySequence>
#include <QObject>

class QWidget;

class PanelMnemonics : public QObject {
  Q_OBJECT
 public:
  // Watches the application's shortcut keys once, for every panel marked with MarkPanel.
  static void Install();
  // Marks panel as one whose mnemonics act only while it holds the focus.
  static void MarkPanel(QWidget* panel);

  // The widget of the panel that Alt+letter key names (a label's buddy or a button), or null.
  static QWidget* Target(QWidget* panel, const QKeySequence& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};
