// The filter and gamma dialogs and bitmap painting, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegion>

#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>
#include <functional>

#include <vector>

#include "platform/events.h"
#include "sequences/dib.h"
#include "sequences/sequences_ids.h"
#include "sequences/ui/dibpaint.h"
#include "sequences/ui/filterdlg.h"
#include "sequences/ui/gammadlg.h"

namespace {

// The window that opened a dialog: counts the refresh commands it gets.
class Receiver : public QWidget {
 public:
  // Each message event that platform::AsMessage recognises is taken here and returns true, so none
  // reaches QWidget::event; only a command whose wParam is the refresh-image id is counted, and
  // all other events go on to Qt as usual.
  bool event(QEvent* e) override {
    if (auto* m = platform::AsMessage(e)) {
      if (m->message == seqid::kWmCommand && m->wParam == seqid::kCmRefreshImage) ++refreshes;
      return true;
    }
    return QWidget::event(e);
  }
  // The tests read this after each dialog action to see how many refreshes the dialog sent to the
  // window that opened it.
  int refreshes = 0;
};

// The dialog opens showing the bitmap's own filter and paint delay; each radio click sets
// dib.filterId at once and sends one refresh, so the two clicks give 2, and Cancel puts back the
// filter the dialog opened with and sends a third.
TEST(FilterDlg, ChoosingSendsRefreshAndCancelRestores) {
  Receiver window;
  CDIB dib;
  dib.filterId = seqid::kFilterMedian;
  dib.SetPaintDelay(30);
  auto* dlg = new FilterDlg(&window, dib);
  EXPECT_TRUE(dlg->ControlAs<QRadioButton>(seqid::kFilterMedian)->isChecked());
  EXPECT_EQ(dlg->ControlAs<QLineEdit>(seqid::kFilterPaintDelay)->text(), "30");
  dlg->ControlAs<QRadioButton>(seqid::kFilterPrewitt)->click();
  dlg->ControlAs<QRadioButton>(seqid::kFilterMop16)->click();
  EXPECT_EQ(dib.filterId, seqid::kFilterMop16);
  EXPECT_EQ(window.refreshes, 2);
  // Buttons are found by object names that are their numeric ids: "2" here and "1" for OK below.
  dlg->findChild<QPushButton*>("2")->click();  // Cancel
  EXPECT_EQ(dib.filterId, seqid::kFilterMedian);
  EXPECT_EQ(window.refreshes, 3);
  // The dialog is deleted while its parent window still exists, so Qt does not delete it again
  // when window goes out of scope.
  delete dlg;
}

// OK keeps the filter clicked last and reads the typed delay into the bitmap.
TEST(FilterDlg, OkKeepsTheChoiceAndTakesTheDelay) {
  Receiver window;
  CDIB dib;
  auto* dlg = new FilterDlg(&window, dib);
  dlg->ControlAs<QRadioButton>(seqid::kFilterLowPass)->click();
  dlg->ControlAs<QLineEdit>(seqid::kFilterPaintDelay)->setText("120");
  dlg->findChild<QPushButton*>("1")->click();
  EXPECT_EQ(dib.filterId, seqid::kFilterLowPass);
  EXPECT_EQ(dib.PaintDelay(), 120);
  delete dlg;
}

// The scroll bars run from 25 to 200 as a factor in hundredths, so 150 is 1.5 and the label shows
// it with two decimals.
TEST(GammaDialog, ScrollBarsSetFactorsLive) {
  Receiver window;
  CDIB dib;
  dib.SetGamma(1.0, 1.0, 1.0, false);
  GammaDialog dlg(&window, dib, nullptr);
  EXPECT_TRUE(dlg.ControlAs<QCheckBox>(seqid::kGammaKeepTogether)->isChecked());
  EXPECT_EQ(dlg.ControlAs<QLabel>(seqid::kGammaRedText)->text(), "1.00");
  auto* green = dlg.ControlAs<QScrollBar>(seqid::kGammaGreenBar);
  EXPECT_EQ(green->minimum(), 25);
  EXPECT_EQ(green->maximum(), 200);
  // With Keep together checked, moving the green bar sets all three factors and moves the blue bar
  // along with it.
  green->setValue(150);
  EXPECT_EQ(dib.Gamma(), (GammaSettings{1.5, 1.5, 1.5, false}));
  EXPECT_EQ(dlg.ControlAs<QScrollBar>(seqid::kGammaBlueBar)->value(), 150);
  EXPECT_EQ(dlg.ControlAs<QLabel>(seqid::kGammaRedText)->text(), "1.50");

  // Once Keep together is off, the red bar sets red alone (25 gives 0.25), and Linear sets the
  // fourth field of the settings.
  dlg.ControlAs<QCheckBox>(seqid::kGammaKeepTogether)->click();  // off
  dlg.ControlAs<QScrollBar>(seqid::kGammaRedBar)->setValue(25);
  dlg.ControlAs<QCheckBox>(seqid::kGammaLinear)->click();
  EXPECT_EQ(dib.Gamma(), (GammaSettings{0.25, 1.5, 1.5, true}));
  // Reset is found by its id as an object name; it puts the factors back to 1.0 and the bars to
  // 100, but leaves Linear and Keep together as they were.
  dlg.findChild<QPushButton*>(QString::number(seqid::kGammaReset))->click();
  EXPECT_EQ(dib.Gamma(), (GammaSettings{1.0, 1.0, 1.0, true}));
  EXPECT_EQ(dlg.ControlAs<QScrollBar>(seqid::kGammaRedBar)->value(), 100);
  EXPECT_FALSE(dlg.ControlAs<QCheckBox>(seqid::kGammaKeepTogether)->isChecked());
  // The four refreshes come from the green bar, the red bar, Linear and Reset.
  EXPECT_EQ(window.refreshes, 4);  // unchecking "Keep together RGB" changes no factor
}

// FromPlanes takes red, green and blue planes with the top row first, and DibToQImage gives an
// image with row 0 at the top.
TEST(DibPaint, ImagesAreUprightInEveryDepth) {
  CDIB colour;
  ASSERT_TRUE(colour.Create(2, 2, 24));
  // red, green, blue planes, top row first
  const std::uint8_t planes[12] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255};
  colour.FromPlanes(planes);
  QImage c = DibToQImage(colour);
  EXPECT_EQ(c.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(c.pixel(1, 0), qRgb(0, 255, 0));
  EXPECT_EQ(c.pixel(1, 1), qRgb(0, 0, 255));
  EXPECT_EQ(c.pixel(0, 1), qRgb(0, 0, 0));

  CDIB grey;
  ASSERT_TRUE(grey.Create(3, 2, 8));
  // Three 8-bit pixels pad to a 4-byte row, so byte 4 starts the second stored row.
  grey.Bits()[4] = 200;  // first pixel of the stored second row: the top row
  // An 8-bit pixel is shown through the colour table, so index 200 comes out as (10, 20, 30).
  grey.SetColorTableEntry(200, {10, 20, 30, 0});
  QImage g = DibToQImage(grey);
  EXPECT_EQ(g.pixel(0, 0), qRgb(10, 20, 30));
  EXPECT_EQ(g.pixel(0, 1), qRgb(0, 0, 0));

  QImage target(4, 4, QImage::Format_RGB32);
  target.fill(Qt::white);
  QPainter painter(&target);
  // The 2 x 2 source is scaled to fill 4 x 4; a bitmap never given a size is refused, and nothing
  // is painted for it.
  EXPECT_TRUE(PaintDib(painter, colour, QRect(0, 0, 4, 4), QRect(0, 0, 2, 2), true));
  CDIB empty;
  EXPECT_FALSE(PaintDib(painter, empty, QRect(0, 0, 4, 4), QRect(0, 0, 2, 2), true));
  painter.end();
  EXPECT_EQ(target.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(target.pixel(3, 3), qRgb(0, 0, 255));
}

// Painting draws the bitmap's own rows: the image it paints wraps the bits, and every pixel it
// paints is the one the upright copy painted, unscaled, at the view's zoom steps, fitted to odd
// sizes and partly outside the target, on the target formats a window's backing store has, and
// through painters that are shifted or clipped (a clip of two rectangles too).
TEST(DibPaint, PaintsTheUprightCopysPixelsWithoutCopying) {
  // A width of 97 leaves padding at the end of each row at both depths (291 bytes padded to 292,
  // and 97 padded to 100), so stride mistakes would show.
  for (int bits : {24, 8}) {
    CDIB dib;
    ASSERT_TRUE(dib.Create(97, 61, bits));
    for (std::size_t i = 0; i < dib.ImageSize(); ++i)
      dib.Bits()[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    if (bits == 8)
      for (int i = 0; i < 256; ++i)
        dib.SetColorTableEntry(i, {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                   static_cast<std::uint8_t>(i / 2), 0});
    // The image over the rows points at the bitmap's own bytes, which shows that no copy was made.
    EXPECT_EQ(DibRows(dib).constBits(), dib.Bits());
    const QImage upright = DibToQImage(dib);
    struct Case {
      QRect destination, source;
    } cases[] = {
        {{0, 0, 97, 61}, {0, 0, 97, 61}},      // zoom 1
        {{-3, -5, 60, 40}, {10, 7, 60, 40}},   // zoom 1, scrolled
        {{-1, -1, 62, 42}, {20, 10, 31, 21}},  // zoom 2, scrolled
        {{0, 0, 291, 183}, {0, 0, 97, 61}},    // zoom 3
        {{0, 0, 80, 60}, {0, 0, 97, 61}},      // fitted, smaller
        {{0, 0, 57, 33}, {0, 0, 97, 61}},     {{0, 0, 200, 150}, {0, 0, 97, 61}},  // fitted, larger
        {{0, 0, 49, 31}, {0, 0, 97, 61}},                                          // zoom 0.5
    };
    // The second rectangle reaches past the bitmap's 97 columns, and a clip of two separate parts
    // tests painting that is split across the region.
    const QRegion twoRects = QRegion(5, 4, 30, 50) + QRegion(60, 20, 40, 30);
    const std::function<void(QPainter&)> setups[] = {
        [](QPainter&) {},
        [](QPainter& p) { p.translate(7, 5); },
        [](QPainter& p) { p.setClipRect(QRect(13, 9, 71, 52)); },
        [&](QPainter& p) { p.setClipRegion(twoRects); },
    };
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
      for (const Case& c : cases) {
        for (std::size_t s = 0; s < std::size(setups); ++s) {
          SCOPED_TRACE(testing::Message()
                       << bits << " bits, " << c.destination.width() << " x "
                       << c.destination.height() << " format " << format << " painter " << s);
          // The 120 x 90 target is smaller than the zoom-3 destination of 291 x 183, so part of
          // that paint falls outside it.
          QImage before(120, 90, format), after(120, 90, format);
          before.fill(Qt::white);
          after.fill(Qt::white);
          {
            QPainter painter(&before);
            setups[s](painter);
            // Equal sizes use the unscaled drawImage overload, so the reference takes the same
            // unscaled path that a zoom of 1 should.
            if (c.destination.size() == c.source.size())
              painter.drawImage(c.destination.topLeft(), upright, c.source);
            else
              painter.drawImage(c.destination, upright, c.source);
          }
          {
            QPainter painter(&after);
            setups[s](painter);
            EXPECT_TRUE(PaintDib(painter, dib, c.destination, c.source, true));
          }
          // QImage equality compares every pixel, so any single pixel that differs fails the case.
          EXPECT_TRUE(before == after);
        }
      }
    }
  }
}

}  // namespace
