// Qt's print dialog as the program runs it: a paper confirmed in the dialog's own properties is
// told apart from the paper the dialog leaves on the printer by itself.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

#include "common/waits.h"
#include "platform/ui/printdialogs.h"

namespace {

// Runs f on the modal dialog that is up once the event loop turns, when it is another than
// `under` (the dialog that opened it).
void OnNextModal(QWidget* under, std::function<void(QDialog*)> f) {
  QTimer::singleShot(0, [under, f] {
    QDialog* dialog = nullptr;
    EXPECT_TRUE(waits::Until([&] {
      dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      return dialog && dialog != under;
    }));
    if (dialog && dialog != under) f(dialog);
  });
}

class QtPrintDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(dir_.filePath("out.pdf"));
    printer_.setPageSize(QPageSize(QPageSize::Letter));
    printer_.setPageOrientation(QPageLayout::Landscape);
  }
  platform::PrintChoice Run() {
    return platform::GetPrintDialogs().ExecPrintDialog(nullptr, printer_, {1, 3, false});
  }
  QTemporaryDir dir_;
  QPrinter printer_{QPrinter::HighResolution};
};

TEST_F(QtPrintDialog, OnlyAPaperConfirmedInItsPropertiesIsTheUsers) {
  OnNextModal(nullptr, [](QDialog* dialog) {
    // The list of printers, whose last entry is the file, tells a queue from the file.
    auto* names = dialog->findChild<QComboBox*>("printers");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->currentIndex(), names->count() - 1);
    dialog->accept();
  });
  platform::PrintChoice choice = Run();
  EXPECT_TRUE(choice.confirmed);
  EXPECT_TRUE(choice.queue.isEmpty()) << "a file";
  EXPECT_FALSE(choice.layoutChosen) << "the properties were not opened";

  // A5 upright, chosen in the properties and confirmed there.
  QString seen;
  OnNextModal(nullptr, [&](QDialog* dialog) {
    auto* properties = dialog->findChild<QPushButton*>("properties");
    ASSERT_NE(properties, nullptr);
    OnNextModal(dialog, [&, dialog](QDialog* sheet) {
      auto* sizes = sheet->findChild<QComboBox*>("pageSizeCombo");
      auto* portrait = sheet->findChild<QRadioButton*>("portrait");
      if (sizes && portrait) {
        sizes->setCurrentIndex(sizes->findText("A5"));
        seen = sizes->currentText();
        portrait->click();
      }
      sheet->accept();
      QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
    });
    properties->click();
  });
  choice = Run();
  EXPECT_TRUE(choice.confirmed);
  EXPECT_TRUE(choice.layoutChosen);
  EXPECT_EQ(seen.toStdString(), "A5");
  EXPECT_EQ(printer_.pageLayout().pageSize().id(), QPageSize::A5);
  EXPECT_EQ(printer_.pageLayout().orientation(), QPageLayout::Portrait);

  // Opened and cancelled, the properties choose nothing.
  OnNextModal(nullptr, [&](QDialog* dialog) {
    OnNextModal(dialog, [dialog](QDialog* sheet) {
      sheet->reject();
      QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
    });
    dialog->findChild<QPushButton*>("properties")->click();
  });
  choice = Run();
  EXPECT_TRUE(choice.confirmed);
  EXPECT_FALSE(choice.layoutChosen);

  OnNextModal(nullptr, [](QDialog* dialog) { dialog->reject(); });
  EXPECT_FALSE(Run().confirmed);
}

}  // namespace
