// Imported acquisition data in an analysis window, through its commands: the channel shows on an
// ordinate of its own in a colour of its own, a click selects it and the ordinate reads its
// values, and ending the import gives the window back its own range. The export command opens
// the analysis-data export.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>
#include <functional>
#include <optional>

#include "analysis/import/importliste.h"
#include "analysis/ui/anlwin.h"
#include "analysis/ui/anlwinlayout.h"
#include "analysis/ui/exportanalyzedlg.h"
#include "analysis/ui/valuepanes.h"
#include "analysis_test_util.h"
#include "common/temp_dir.h"
#include "platform/message_service.h"
#include "platform/strings.h"
#include "platform/ui/choosers.h"

namespace {

constexpr int kFrames = 60;

class AnlWinImport : public ::testing::Test {
 protected:
  AnlWinImport() : data_(kFrames) {
    for (int s = 0; s < 2; ++s) {
      std::vector<float> x(kFrames), y(kFrames);
      for (int i = 0; i < kFrames; ++i) {
        x[i] = 10.0f * i;
        y[i] = 100.0f + 40.0f * s + 20.0f * std::sin(i * 0.2f);
      }
      data_.Make(x, y);
    }
    // A plate of 4 samples a frame that records 20 frames longer than the video.
    std::string samples;
    for (int s = 0; s < 4 * (kFrames + 20); ++s)
      samples += platform::Format("%d\n", static_cast<int>(500 + 400 * std::sin(s * 0.05)));
    daq_ = dir_.Write("plate.daq", samples);
    dir_.Write("plate.Dqs", "DAQ_SPF: 4\nDAQ_FORMAT: ASCII\nDAQ_POLARITY: BI\n");
  }
  AnlWin& Open(int kind) {
    layout_ = std::make_unique<AnlWinLayout>(nullptr, "1. Analysis / test", 1, &data_.doc, kind);
    layout_->resize(700, 500);
    layout_->SetupWindow();
    layout_->show();
    QApplication::processEvents();
    return *layout_->Window2D();
  }
  bool Run(int id) { return layout_->DispatchCommand(id); }
  bool Enabled(int id) {
    platform::CommandEnabler ce(id);
    layout_->DispatchEnabler(ce);
    return ce.enabled;
  }

  platform::RecordingMessageService messages_;
  platform::ScriptedChoosers choosers_;
  SequenceDocument data_;
  testutil::TempDir dir_{"anlimport"};
  std::string daq_;
  std::unique_ptr<AnlWinLayout> layout_;
};

TEST_F(AnlWinImport, ImportShowsOnItsOwnOrdinateAndEndingItRestoresTheWindow) {
  AnlWin& w = Open(quantity::kY);
  const float xMax = w.Axes().xMax;
  EXPECT_FALSE(Enabled(25375));

  // Cancelled: nothing changes, nothing is said.
  ASSERT_TRUE(Run(25374));
  EXPECT_EQ(w.Imports(), nullptr);
  ASSERT_EQ(choosers_.asked.size(), 1u);
  EXPECT_EQ(choosers_.asked[0].title, "Open import data");
  EXPECT_TRUE(choosers_.asked[0].filter.contains("*.daq"));

  choosers_.fileAnswers.push_back(QString::fromStdString(daq_));
  ASSERT_TRUE(Run(25374));
  ASSERT_NE(w.Imports(), nullptr);
  EXPECT_TRUE(messages_.shown.empty()) << messages_.shown[0].text;
  ASSERT_EQ(w.Imports()->Curves().size(), 1u);
  const ImportZeichnen& plate = *w.Imports()->Curves()[0];
  EXPECT_TRUE(Enabled(25375));
  // Its colour is none of the series'; the time axis takes in its last sample.
  for (const auto& e : w.Entries()) EXPECT_NE(plate.GetColor(), e->OwnColor());
  EXPECT_GT(w.Axes().xMax, xMax + 19);

  QImage shot = w.grab().toImage();
  ASSERT_TRUE(shot.save(QString(ZORVAT_BUILD_DIR) + "/anlwin_import.png"));
  const QRgb colour =
      qRgb(RedOf(plate.GetColor()), GreenOf(plate.GetColor()), BlueOf(plate.GetColor()));
  int pixels = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) pixels += shot.pixel(x, y) == colour;
  EXPECT_GT(pixels, 200);

  // A click on the curve selects it; the ordinate then shows the imported values.
  const auto& a = w.Axes();
  const float frame = 70.0f;  // beyond the series: only the plate recorded there
  const float value = plate.ValueAt(frame, ImportListe::kStartFrame);
  const float p = w.Imports()->ToWindowOrdinate(value, a.yScale, a.yMin);
  ASSERT_TRUE(w.SelectAt(
      QPoint(static_cast<int>(a.ValueToPixelX(frame)), static_cast<int>(a.ValueToPixelY(p)))));
  EXPECT_EQ(w.SelectedImport(), &plate);
  EXPECT_TRUE(w.Axes().importSelected);
  w.Repaint();
  ASSERT_TRUE(w.grab().save(QString(ZORVAT_BUILD_DIR) + "/anlwin_import_selected.png"));
  // A click beside every curve lets it go.
  w.SelectAt(QPoint(static_cast<int>(a.ValueToPixelX(frame)), 2));
  EXPECT_EQ(w.SelectedImport(), nullptr);
  EXPECT_FALSE(w.Axes().importSelected);

  ASSERT_TRUE(Run(25375));
  EXPECT_EQ(w.Imports(), nullptr);
  EXPECT_EQ(w.Axes().imports, nullptr);
  EXPECT_FALSE(Enabled(25375));
  EXPECT_FLOAT_EQ(w.Axes().xMax, xMax);
  EXPECT_TRUE(messages_.shown.empty()) << messages_.shown[0].text;
}

TEST_F(AnlWinImport, AFailedImportLeavesTheWindowAsItWas) {
  AnlWin& w = Open(quantity::kY);
  dir_.Write("plate.Dqs", "DAQ_SPF: 0\nDAQ_FORMAT: ASCII\nDAQ_POLARITY: BI\n");
  choosers_.fileAnswers.push_back(QString::fromStdString(daq_));
  ASSERT_TRUE(Run(25374));
  EXPECT_EQ(w.Imports(), nullptr);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, std::string(platform::LoadString(32040)));
  EXPECT_FALSE(Enabled(25375));
}

void Mouse(QWidget* viewport, QEvent::Type type, QPoint at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, at, viewport->mapToGlobal(at),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, {});
  QCoreApplication::sendEvent(viewport, &e);
}

QPoint Pixel(FloatPoint p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

// A force plate's jump, in newtons with three decimals: flight from frame 61.2 to 70.
double Force(double frame) {
  if (frame >= 61.2 && frame < 70) return 0.0;
  return std::round((1200.0 + 600.0 * std::sin(frame * 0.3)) * 1000.0) / 1000.0;
}
// A second channel, written with decimal commas; 2361.741 at frame 61.
double Comma(double frame) {
  if (frame == 61) return 2361.741;
  return std::round((2000.0 + 300.0 * std::cos(frame * 0.2)) * 1000.0) / 1000.0;
}

// With a curve selected, a crosshair dragged by its point or slid by its vertical line stands
// on the curve at the cursor's abscissa, and its pane reads the curve's value there to the
// curve's own precision (not the height it had, nor its pixel's value); past the curve's end
// it shows no number. A tracked curve, a 1000 Hz and a 100 Hz force plate (decimal commas), on
// a video of 100 frames/s.
TEST_F(AnlWinImport, ACrosshairReadsTheSelectedCurveWhereItIsMoved) {
  std::string plate, comma;
  for (int s = 1; s <= 10 * 74 + 1; ++s)
    plate += platform::Format("%.3f\n", Force(1 + (s - 1) / 10.0));
  for (int s = 1; s <= 80; ++s) {
    std::string v = platform::Format("%.3f\r\n", Comma(s));
    v[v.find('.')] = ',';
    comma += v;
  }
  const std::string plateFile = dir_.Write("f1000.daq", plate);
  dir_.Write("f1000.dqs", "DAQ_SPF: 10\nDAQ_FORMAT: ASCII\nDAQ_POLARITY: BI\n");
  const std::string commaFile = dir_.Write("f100.daq", comma);
  dir_.Write("f100.dqs", "DAQ_SPF: 1\nDAQ_FORMAT: ASCII\nDAQ_POLARITY: BI\n");
  AnlWin& w = Open(quantity::kY);
  layout_->resize(1300, 600);
  QApplication::processEvents();
  for (const std::string& f : {plateFile, commaFile}) {
    choosers_.fileAnswers.push_back(QString::fromStdString(f));
    ASSERT_TRUE(Run(25374));
  }
  ASSERT_EQ(w.Imports()->Curves().size(), 2u);
  ASSERT_TRUE(Run(25379));
  Fadenkreuze* f = w.Crosshairs();
  QWidget* view = w.viewport();
  const AnlWinAxes& a = w.Axes();
  const ImportListe& imports = *w.Imports();
  auto* abscissa = layout_->CrosshairPane()->findChild<QLabel*>("23236");
  auto* ordinate = layout_->CrosshairPane()->findChild<QLabel*>("23238");
  // The pixel column whose abscissa lies nearest to frame t.
  auto column = [&](float t) {
    int best = static_cast<int>(a.ValueToPixelX(t));
    for (int x = best - 2; x <= best + 2; ++x)
      if (std::fabs(a.PixelToValueX(x) - t) < std::fabs(a.PixelToValueX(best) - t)) best = x;
    return best;
  };
  const float* tracked = w.Entries()[0]->SelectArray(quantity::kY);

  struct Curve {
    const char* name;
    double samplesPerFrame;  // 0: the tracked curve
    std::function<double(double)> truth;
    float selectAt;
    float dragTo, slideTo;
    std::optional<float> past;  // an abscissa inside the plot beyond the curve's end
  };
  const Curve curves[] = {
      {"tracked", 0, [&](double t) { return double(tracked[int(t) - 1]); }, 10, 20.3f, 41, 66},
      {"1000 Hz", 10, Force, 72, 20.3f, 61.5f, 77},
      {"100 Hz, commas", 1, Comma, 72, 20.3f, 61, std::nullopt},
  };
  for (const Curve& c : curves) {
    SCOPED_TRACE(c.name);
    const ImportZeichnen* import =
        c.samplesPerFrame > 0 ? imports.Curves()[c.samplesPerFrame == 10 ? 0 : 1].get() : nullptr;
    auto windowOrdinate = [&](double v) {
      return import ? imports.ToWindowOrdinate(float(v), a.yScale, a.yMin) : float(v);
    };
    const float selectY = import ? float(c.truth(c.selectAt)) : tracked[int(c.selectAt) - 1];
    ASSERT_TRUE(w.SelectAt(QPoint(static_cast<int>(a.ValueToPixelX(c.selectAt)),
                                  static_cast<int>(a.ValueToPixelY(windowOrdinate(selectY))))));
    ASSERT_EQ(w.SelectedImport(), import);
    // The sample the cursor's column reads, and the truth there.
    auto expect = [&](int x) {
      const double t = a.PixelToValueX(static_cast<float>(x));
      const double spf = c.samplesPerFrame > 0 ? c.samplesPerFrame : 1;
      const double sampleFrame = std::floor((t - 1) * spf + 0.5) / spf + 1;
      const double value = c.truth(sampleFrame);
      EXPECT_NEAR(abscissa->text().toDouble(), w.Units().FrameToTime(float(sampleFrame)), 1e-4);
      const double shown = import ? value : w.Units().OrdinateToUnit(float(value));
      EXPECT_NEAR(ordinate->text().toDouble(), shown, 1e-4) << "at frame " << sampleFrame;
      EXPECT_FALSE(ordinate->isHidden());
      // The crosshair is drawn on the curve.
      EXPECT_EQ(Pixel(f->First()).y(), static_cast<int>(a.ValueToPixelY(windowOrdinate(value))));
    };
    // Dragged by its point, the cursor well off the curve.
    Mouse(view, QEvent::MouseButtonPress, Pixel(f->First()));
    ASSERT_TRUE(f->FirstSelected());
    const int dragX = column(c.dragTo);
    Mouse(view, QEvent::MouseMove, QPoint(dragX, Pixel(f->First()).y() + 3));
    Mouse(view, QEvent::MouseMove, QPoint(dragX, 40));
    expect(dragX);
    Mouse(view, QEvent::MouseButtonRelease, QPoint(dragX, 40));
    // Slid by its vertical line.
    const QPoint centre = Pixel(f->First());
    const int dy = centre.y() + 40 < a.ValueToPixelY(a.yMin) ? 40 : -40;
    Mouse(view, QEvent::MouseButtonPress, centre + QPoint(0, dy));
    ASSERT_TRUE(f->MovesHorizontallyOnly());
    const int slideX = column(c.slideTo);
    Mouse(view, QEvent::MouseMove, QPoint(slideX, centre.y() + dy + 25));
    expect(slideX);
    // The column reads the very sample: take-off at 61.5 (0.000 N), 2361.741 at frame 61.
    EXPECT_NEAR(abscissa->text().toDouble(), w.Units().FrameToTime(c.slideTo), 1e-4);
    if (c.past) {
      const int pastX = column(*c.past);
      Mouse(view, QEvent::MouseMove, QPoint(pastX, centre.y() + dy));
      EXPECT_FALSE(abscissa->isHidden());
      EXPECT_NEAR(abscissa->text().toDouble(), w.Units().FrameToTime(a.PixelToValueX(pastX)), 1e-4);
      EXPECT_TRUE(ordinate->isHidden());
    }
    Mouse(view, QEvent::MouseButtonRelease, QPoint(slideX, 40));
  }
  ASSERT_TRUE(w.grab().save(QString(ZORVAT_BUILD_DIR) + "/anlwin_crosshair_on_import.png"));
  EXPECT_TRUE(messages_.shown.empty()) << messages_.shown[0].text;
}

// A file with a header line is imported with one message that names it.
TEST_F(AnlWinImport, AHeaderLineIsToldAtTheImport) {
  AnlWin& w = Open(quantity::kY);
  const std::string file = dir_.Write("head.daq", "Fz [N]\n1,5\n2,5\n");
  dir_.Write("head.DQS", "DAQ_SPF: 1\nDAQ_FORMAT: ASCII\nDAQ_POLARITY: BI\n");
  choosers_.fileAnswers.push_back(QString::fromStdString(file));
  ASSERT_TRUE(Run(25374));
  ASSERT_NE(w.Imports(), nullptr);
  const ImportZeichnen& i = *w.Imports()->Curves()[0];
  EXPECT_EQ(std::vector<float>(i.Values(), i.Values() + 3), (std::vector<float>{0, 1.5f, 2.5f}));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_NE(messages_.shown[0].text.find("line 1: \"Fz [N]\""), std::string::npos)
      << messages_.shown[0].text;
  // A rebuild reads the file again but tells nothing new.
  w.RebuildCurves(1);
  EXPECT_EQ(messages_.shown.size(), 1u);
}

TEST_F(AnlWinImport, TheExportCommandOpensTheExportOfTheWindowsDocument) {
  Open(quantity::kX);
  EXPECT_TRUE(Enabled(25376));
  bool opened = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<ExportAnalyzeData*>(QApplication::activeModalWidget());
    opened = dialog && dialog->Items().size() == 2;
    if (dialog) dialog->EndDialog(2);
  });
  ASSERT_TRUE(Run(25376));
  EXPECT_TRUE(opened);
}

}  // namespace
