// Pictures the program draws itself, on screens of pixel ratio 1, 1.5 and 2 side by side (the
// offscreen platform, configured with those three screens): the 3D stick-figure window and the
// marker, corner and colour pictures of dialogs are drawn at the screen's own resolution, and
// drawn again when their window moves to a screen of another ratio. A picture drawn at ratio 1
// and scaled up would consist of 2 x 2 blocks (or be blurred); these checks find the detail such
// a picture cannot have. Pictures of the 3D window and of the dialogs at ratio 2 go into the
// build folder.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>

#include "analysis/stick_figure_window.h"
#include "analysis/stick_figures.h"
#include "analysis/ui/dreidanlwin.h"
#include "analysis/ui/winkelangebendb.h"
#include "app/ui/dialogcatalog.h"
#include "base/app_ids.h"
#include "common/settings_fixture.h"
#include "common/waits.h"
#include "dialog_subjects.h"
#include "platform/message_service.h"
#include "platform/ui/drawnpicture.h"

namespace {

QScreen* ScreenOfRatio(qreal ratio) {
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->devicePixelRatio() == ratio) return screen;
  return nullptr;
}

// Moves the top-level window onto the screen of that ratio and waits until it is shown there.
void MoveToRatio(QWidget& window, qreal ratio) {
  QScreen* screen = ScreenOfRatio(ratio);
  ASSERT_NE(screen, nullptr) << "the test's screens are not configured";
  window.move(screen->geometry().topLeft() + QPoint(40, 40));
  window.show();
  ASSERT_TRUE(waits::WindowExposed(&window));
  ASSERT_TRUE(waits::Until([&] { return window.devicePixelRatioF() == ratio; }));
  QApplication::processEvents();
}

// Whether some 2 x 2 block of device pixels (aligned as a picture doubled from ratio 1 would
// have them) holds more than one colour: detail finer than a doubled picture can show.
bool FinerThanDoubled(const QImage& image, const QRect& area) {
  const QRect r = area & image.rect();
  for (int y = r.top() & ~1; y + 1 <= r.bottom(); y += 2)
    for (int x = r.left() & ~1; x + 1 <= r.right(); x += 2) {
      const QRgb c = image.pixel(x, y);
      if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c ||
          image.pixel(x + 1, y + 1) != c)
        return true;
    }
  return false;
}

// The smallest rectangle that holds every pixel of exactly that colour (null when none has it).
QRect InkBox(const QImage& image, QRgb ink) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == ink) box |= QRect(x, y, 1, 1);
  return box;
}

int Distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b));
}

// Whether a pixel of exactly the ink's colour meets, directly, a pixel as far from it as the
// background around the picture is: a sharp edge. A picture scaled up smoothly blends every edge
// over a pixel or more, so its ink never meets the background.
bool HasSharpEdge(const QImage& image, QRgb ink) {
  const QRect box = InkBox(image, ink).adjusted(-2, -2, 2, 2) & image.rect();
  int farthest = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      farthest = std::max(farthest, Distance(image.pixel(x, y), ink));
  const int background = farthest * 9 / 10;
  for (int y = box.top(); y < box.bottom(); ++y)
    for (int x = box.left(); x < box.right(); ++x) {
      const QRgb c = image.pixel(x, y), right = image.pixel(x + 1, y),
                 below = image.pixel(x, y + 1);
      if ((c == ink &&
           (Distance(right, ink) >= background || Distance(below, ink) >= background)) ||
          (right == ink && Distance(c, ink) >= background) ||
          (below == ink && Distance(c, ink) >= background))
        return true;
    }
  return false;
}

// A device pixel of the colour whose left and right neighbours both lack it: a line one device
// pixel wide, which a picture doubled from ratio 1 cannot have.
bool HasOnePixelLine(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 1; x + 1 < image.width(); ++x)
      if (image.pixel(x, y) == colour && image.pixel(x - 1, y) != colour &&
          image.pixel(x + 1, y) != colour)
        return true;
  return false;
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  PaintCounter(QWidget* widget, int& paints) : paints_(paints) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    paints_ += event->type() == QEvent::Paint;
    return false;
  }

 private:
  int& paints_;
};

QString BuildFile(const char* name) { return QString(ZORVAT_BUILD_DIR) + "/" + name; }

// The walker's thigh colour, one of the figure's connections.
const QRgb kFigureColour = qRgb(0, 0, 200);

using Window3D = StickFigureWindow;

TEST(HighDensity, StickFigureWindowDrawsAtTheScreensResolutionAndFollowsItsScreen) {
  Window3D w;
  for (qreal ratio : {1.0, 2.0, 1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    ASSERT_NO_FATAL_FAILURE(MoveToRatio(w.frame, ratio));
    // The move repaints the window; its picture is drawn anew for the screen it is on.
    ASSERT_TRUE(waits::Until([&] { return w.win->Picture().devicePixelRatio() == ratio; }));
    const QImage& picture = w.win->Picture();
    EXPECT_EQ(picture.width(), static_cast<int>(std::ceil(w.win->width() * ratio)));
    EXPECT_EQ(picture.height(), static_cast<int>(std::ceil(w.win->height() * ratio)));
    EXPECT_TRUE(w.messages.shown.empty());
    EXPECT_TRUE(HasOnePixelLine(picture, kFigureColour)) << "the figure's lines are thin";
    if (ratio == 1.0) continue;
    EXPECT_TRUE(FinerThanDoubled(picture, picture.rect()));
    if (ratio == 2.0) {
      // Its labels too: the "x" label is text drawn at the screen's pixels.
      EXPECT_TRUE(w.frame.grab().save(BuildFile("stick_figure_ratio2.png")));
    }
  }
}

TEST(HighDensity, StickFigureWindowFollowsFramesAtRatioTwo) {
  Window3D w;
  ASSERT_NO_FATAL_FAILURE(MoveToRatio(w.frame, 2.0));
  const QImage at10 = w.win->Picture().copy();
  ASSERT_TRUE(w.win->GotoFrame(30));
  EXPECT_NE(w.win->Picture(), at10);
  EXPECT_EQ(w.win->Picture().devicePixelRatio(), 2.0) << "a frame change keeps the ratio";
  EXPECT_TRUE(HasOnePixelLine(w.win->Picture(), kFigureColour));
}

// The dialogs with pictures of their own, each with a control that shows one and the colour of
// its ink.
struct DialogPicture {
  const char* dialog;
  int control;
  QRgb ink;
  bool aliased;  // drawn without smoothing: its edges are sharp
};

class DialogPictures : public TempSettings {
 protected:
  std::unique_ptr<QWidget> Open(const char* name) {
    for (const DialogOpening& opening : ProgramDialogs())
      if (std::string(opening.name) == name) return opening.open(subjects.all);
    return nullptr;
  }
  platform::RecordingMessageService messages;
  Subjects subjects;
};

TEST_F(DialogPictures, MarkerAndCornerPicturesAreSharpAtRatioTwo) {
  // The edit dialog's markers take the sequence's colour.
  ResObjectSequence* hip = subjects.document.ObjectSequences()->Find(0, 0xFFFF);
  ASSERT_NE(hip, nullptr);
  hip->color = Rgb(200, 0, 160);
  const DialogPicture cases[] = {
      {"editobjectsequence", 20411, qRgb(200, 0, 160), true},  // the circle marker
      {"units", 20170, qRgb(0, 0, 0), true},                   // origin left top: the frame
      {"presettings", 20411, qRgb(0, 0, 0), false},            // the circle shape
  };
  for (const DialogPicture& c : cases) {
    SCOPED_TRACE(c.dialog);
    std::unique_ptr<QWidget> dialog = Open(c.dialog);
    ASSERT_NE(dialog, nullptr);
    for (qreal ratio : {1.0, 2.0}) {
      SCOPED_TRACE(ratio);
      ASSERT_NO_FATAL_FAILURE(MoveToRatio(*dialog, ratio));
      auto* button = dialog->findChild<QAbstractButton*>(QString::number(c.control));
      ASSERT_NE(button, nullptr);
      ASSERT_FALSE(button->icon().isNull());
      EXPECT_EQ(button->icon().pixmap(button->iconSize(), ratio).size(), button->iconSize() * ratio)
          << "one pixel per device pixel";
      const QImage picture = button->grab().toImage();
      ASSERT_EQ(picture.devicePixelRatio(), ratio);
      const QRgb ink = c.ink;
      ASSERT_FALSE(InkBox(picture, ink).isNull()) << "the picture keeps its pure colour";
      if (c.aliased) {
        EXPECT_TRUE(HasSharpEdge(picture, ink)) << "not blurred";
      }
      if (ratio != 2.0) continue;
      EXPECT_TRUE(FinerThanDoubled(picture, InkBox(picture, ink)));
      const std::string file = std::string(c.dialog) + "_ratio2.png";
      EXPECT_TRUE(dialog->grab().save(BuildFile(file.c_str())));
    }
  }
}

TEST_F(DialogPictures, PictureOfALabelIsDrawnAgainOnAScreenOfAnotherRatio) {
  std::unique_ptr<QWidget> about = Open("about");
  ASSERT_NE(about, nullptr);
  auto* picture = about->findChild<QLabel*>(QString::number(ids::kAboutPicture1));
  ASSERT_NE(picture, nullptr);
  for (qreal ratio : {1.0, 2.0, 1.5}) {
    SCOPED_TRACE(ratio);
    ASSERT_NO_FATAL_FAILURE(MoveToRatio(*about, ratio));
    ASSERT_TRUE(waits::Until([&] { return picture->pixmap().devicePixelRatio() == ratio; }));
    EXPECT_EQ(picture->pixmap().size(), picture->size() * ratio) << "one pixel per device pixel";
  }
}

// A label's picture that has no pixmap for the screen's ratio (an icon of one fixed size) is
// shown as it is, not drawn again at every paint.
TEST(HighDensity, PictureOfOneSizeIsNotDrawnAgainAndAgain) {
  QWidget window;
  auto* label = new QLabel(&window);
  QPixmap fixed(20, 20);
  fixed.fill(Qt::darkGreen);
  platform::ShowPicture(label, QIcon(fixed), QSize(20, 20));
  int paints = 0;
  PaintCounter counter(label, paints);
  ASSERT_NO_FATAL_FAILURE(MoveToRatio(window, 1.5));
  ASSERT_TRUE(waits::Until([&] { return paints > 0; }));
  const int settled = paints;
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_LE(paints, settled + 1) << "the label keeps repainting itself";
}

}  // namespace
