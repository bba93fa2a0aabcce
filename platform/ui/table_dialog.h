#pragma once

// Dialogs declared as a table of controls: each row gives the control's id, kind, text and place
// in a grid, and the builder makes the widget with the id as its objectName (so tests find it).
// Buttons 1 (OK), 2 (Cancel), 6 (Yes) and 7 (No) end the dialog with their id as result; Esc and
// the close box give 2. A Help button (id kIdHelp) opens the dialog's help context, and so does F1
// in the dialog while the button is enabled.
//
// Layout: a group box holds every control whose cells lie inside the cells it spans; they go
// into the box's own grid (same row and column numbers, so a table reads as the dialog looks)
// under its caption. Boxes may nest. A label whose text has a mnemonic ("&Width:") gets as buddy
// the field to its right in its row, else the next control of the table that takes the focus;
// with neither the ampersand is dropped, so it never shows. The buttons that end the dialog and
// Help sit in a row at the bottom right, whatever place the table gives them. The dialog is at
// least as wide as its title needs.
//
// Keys: Y answers Yes and N answers No (with or without Alt, but never while a text field takes
// the letters), as on the platform's message boxes. A button that runs a modal child dialog gets
// the focus back once the child is gone, so that Return and Esc act as before it.

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <span>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QKeyEvent;
class QGridLayout;
class QHBoxLayout;
class QScrollArea;
class QSpacerItem;

namespace platform {

inline constexpr int kIdHelp = 9;

enum class ControlKind {
  kLabel,    // static text
  kPicture,  // static picture
  kEdit,     // one-line edit
  kCheckBox,
  kRadioButton,
  kPushButton,
  kDefPushButton,  // the default button
  kGroupBox,       // a frame with a caption holding the controls inside the cells it spans
  kComboBox,
  kListBox,
  kScrollBar,  // horizontal
  kSlider,     // horizontal
};

struct ControlSpec {
  int id;
  ControlKind kind;
  const char* text;
  int row = 0;
  int column = 0;
  int rowSpan = 1;
  int columnSpan = 1;
  int group = 0;  // radio buttons with one group number exclude each other
};

class TableDialog : public QDialog {
  Q_OBJECT
 public:
  TableDialog(QWidget* parent, const QString& caption, std::span<const ControlSpec> controls);

  QWidget* Control(int id) const;
  template <class W>
  W* ControlAs(int id) const {
    return qobject_cast<W*>(Control(id));
  }

  // Puts an owner-drawn control of the dialog's own in the place of control id; it takes the id
  // as its objectName, the old control's parent and place, and the label that named the old
  // control; it is returned.
  QWidget* ReplaceControl(int id, QWidget* widget);

  // Runs the dialog modally; its result is the id of the button that ended it.
  int Execute();
  void EndDialog(int result) { done(result); }

  // The help context the Help button opens.
  void SetHelpContext(int context) { helpContext_ = context; }
  // Whether the dialog has an enabled Help button, which F1 presses.
  bool HasHelp() const;
  // The dialog around a widget (or the widget itself) that has help; none when none has.
  static TableDialog* WithHelpAround(QObject* object);

  // Label id ends with a line that says which answer Return gives (the default button's).
  void SayWhatReturnDoes(int id) { returnHintLabel_ = id; }

  void reject() override { done(kCancel); }
  // A dialog larger than the screen it opens on shrinks to it: its controls scroll, and the
  // buttons that end it and Help stay in view.
  void setVisible(bool visible) override;

  static constexpr int kCancel = 2;

 protected:
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

  // Called for a button that does not end the dialog (and for OK before it ends it: return false
  // to keep the dialog open).
  virtual void OnCommand(int id) { (void)id; }
  virtual bool CanClose() { return true; }

 private:
  // The widgets of the table, in its order, each made inside its group box.
  std::vector<QWidget*> MakeControls(std::span<const ControlSpec> controls,
                                     const std::vector<int>& container, QGridLayout* grid,
                                     QHBoxLayout* buttons);
  void KeepNaturalSizes(QGridLayout* grid);
  void GiveLabelsBuddies(std::span<const ControlSpec> controls, const std::vector<int>& container,
                         const std::vector<QWidget*>& widgets);
  QWidget* Make(const ControlSpec& spec, QWidget* parent);
  void Clicked(int id);
  void FitTitle();
  void FitScreen();
  // The Yes or No button the key answers with, or null.
  QAbstractButton* AnswerOfKey(const QKeyEvent& event) const;
  void AddReturnHint();

  std::map<int, QWidget*> controls_;
  std::map<int, QButtonGroup*> groups_;
  int helpContext_ = 0;
  QSpacerItem* titleWidth_ = nullptr;
  QWidget* body_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  int returnHintLabel_ = 0;
  QString hintlessText_;
  // Set when a modal child window, open over the dialog, has gone.
  bool childEnded_ = false;
};

// Where Help buttons send their context id (the program's help window).
void SetHelpHandler(std::function<void(int context)> handler);
void ShowHelpContext(int context);

}  // namespace platform
