#include "sequences/ui/dibpaint.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "sequences/dib.h"

namespace {

QImage::Format FormatOf(const CDIB& dib) {
  if (dib.BitCount() == 8) return QImage::Format_Indexed8;
  if (dib.BitCount() == 1) return QImage::Format_Mono;
  return QImage::Format_BGR888;
}

// The rows, turned upright by the painter: one image drawn into the destination.
void PaintTurned(QPainter& painter, const QImage& rows, const QRect& destination,
                 const QRect& stored, bool scaled) {
  painter.save();
  painter.translate(0, 2 * destination.top() + destination.height());
  painter.scale(1, -1);
  if (scaled) {
    painter.drawImage(destination, rows, stored);
  } else {
    painter.drawImage(destination.topLeft(), rows, stored);
  }
  painter.restore();
}

// Scaled, one drawing call per run of destination rows that shows one source row: that row
// stretched over them, so the rows are taken upright without turning the picture. Any painter
// takes this way; on the screen the composed way below paints the same pixels sooner.
void PaintRowRuns(QPainter& painter, const QImage& rows, const QRect& destination,
                  const QRect& source) {
  const std::vector<int> shown = RowsShown(source.height(), destination.height(), rows.format());
  const int bottom = rows.height() - 1 - source.top();  // stored row of the source's top row
  for (int y = 0; y < destination.height();) {
    int run = 1;
    while (y + run < destination.height() && shown[y + run] == shown[y]) ++run;
    painter.drawImage(QRect(destination.left(), destination.top() + y, destination.width(), run),
                      rows, QRect(source.left(), bottom - shown[y], source.width(), 1));
    y += run;
  }
}

// Where a painter's drawings land on its device when it only shifts them, by whole pixels: the
// shift from its own coordinates (its transformation and any redirection of a window into the
// window system's buffer), and the device's own rectangle there. None for a painter that scales
// (a screen with more than one device pixel per pixel, say) or draws between pixels.
struct Placement {
  int dx = 0, dy = 0;
  QRect device;
};

std::optional<Placement> PlacementOf(const QPainter& painter) {
  const QPaintDevice* device = painter.device();
  const QTransform& t = painter.deviceTransform();
  const QTransform& world = painter.transform();
  const auto whole = [](double v) { return v == std::floor(v); };
  if (!device || t.type() > QTransform::TxTranslate || world.type() > QTransform::TxTranslate ||
      !whole(t.dx()) || !whole(t.dy()) || !whole(world.dx()) || !whole(world.dy()))
    return std::nullopt;
  Placement p;
  p.dx = static_cast<int>(t.dx());
  p.dy = static_cast<int>(t.dy());
  // A window painted into the window system's buffer sits there shifted by the redirection.
  p.device = QRect(p.dx - static_cast<int>(world.dx()), p.dy - static_cast<int>(world.dy()),
                   device->width(), device->height());
  return p;
}

// The part of the device the painter paints into (its own clip and the region the window system
// asked for included), in device pixels; none when that part is not one rectangle.
std::optional<QRect> PaintArea(QPainter& painter, const Placement& placement) {
  QRegion area(placement.device);
  if (const QPaintEngine* engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty())
    area &= engine->systemClip();
  if (painter.hasClipping()) area &= painter.deviceTransform().map(painter.clipRegion());
  if (area.rectCount() > 1) return std::nullopt;
  return area.boundingRect();
}

// The source column (of the stored rows) that the painter's nearest-pixel scaling shows in
// each device column of `area` when it draws a row of the source rectangle into the
// destination: a probe row of the picture's format whose pixels name their column, drawn as a
// row of the picture is, at the same place and clipped alike (each column's sample depends on
// where the painter starts the row).
std::vector<int> ColumnsShown(const QPainter& painter, const Placement& placement,
                              QImage::Format format, const QRect& destination, const QRect& source,
                              const QRect& area) {
  const int first = area.left(), last = area.right();
  const int width = source.left() + source.width();
  const bool indexed = format == QImage::Format_Indexed8;
  // Indexed pixels name a column in two rows: its low byte in the first, its high byte below.
  QImage probe(width, indexed ? 2 : 1, format);
  if (indexed) {
    QList<QRgb> grey;
    for (int i = 0; i < 256; ++i) grey.append(qRgb(i, i, i));
    probe.setColorTable(grey);
    for (int x = 0; x < width; ++x) {
      probe.scanLine(0)[x] = static_cast<uchar>(x & 0xff);
      probe.scanLine(1)[x] = static_cast<uchar>((x >> 8) & 0xff);
    }
  } else {
    uchar* p = probe.scanLine(0);
    for (int x = 0; x < width; ++x) {  // blue, green, red
      p[3 * x] = static_cast<uchar>((x >> 16) & 0xff);
      p[3 * x + 1] = static_cast<uchar>((x >> 8) & 0xff);
      p[3 * x + 2] = static_cast<uchar>(x & 0xff);
    }
  }
  QImage target(last + 1, probe.height(), QImage::Format_RGB32);
  target.fill(0);
  {
    QPainter p(&target);
    p.setRenderHints(painter.renderHints());
    p.setTransform(painter.deviceTransform());
    // Drawn into the device's first rows: a row's columns do not depend on its height or place.
    const int top = -placement.dy;
    p.setClipRect(QRect(first - placement.dx, top, area.width(), probe.height()));
    p.drawImage(QRect(destination.left(), top, destination.width(), probe.height()), probe,
                QRect(source.left(), 0, source.width(), probe.height()));
  }
  std::vector<int> columns(static_cast<std::size_t>(last - first + 1));
  for (int x = first; x <= last; ++x) {
    const QRgb a = target.pixel(x, 0);
    columns[x - first] = indexed ? qRed(a) | qRed(target.pixel(x, 1)) << 8
                                 : qRed(a) | qGreen(a) << 8 | qBlue(a) << 16;
  }
  return columns;
}

// The same pixels as PaintRowRuns, on a raster device through a painter that shifts by whole
// pixels: every device row is composed from the picture with the painter's own choice of rows
// and columns, and bands of rows are copied onto the device unscaled. A drawing call per row of
// a large picture costs more than the pixels.
bool PaintComposed(QPainter& painter, const QImage& rows, const QRect& destination,
                   const QRect& source) {
  const bool indexed = rows.format() == QImage::Format_Indexed8;
  // An index beyond a short colour table is left to the painter's own way.
  if ((!indexed && rows.format() != QImage::Format_BGR888) ||
      (indexed && rows.colorTable().size() < 256))
    return false;
  const std::optional<Placement> placement = PlacementOf(painter);
  if (!placement) return false;
  const std::optional<QRect> paintArea = PaintArea(painter, *placement);
  if (!paintArea) return false;
  const int dx = placement->dx, dy = placement->dy;
  const QRect area = destination.translated(dx, dy) & *paintArea;
  if (area.isEmpty()) return true;
  const std::vector<int> shown = RowsShown(source.height(), destination.height(), rows.format());
  const std::vector<int> columns =
      ColumnsShown(painter, *placement, rows.format(), destination, source, area);
  const QList<QRgb> table = indexed ? rows.colorTable() : QList<QRgb>();
  const int bottom = rows.height() - 1 - source.top();  // stored row of the source's top row
  constexpr int kBandRows = 64;
  QImage band(area.width(), std::min(kBandRows, area.height()), QImage::Format_RGB32);
  for (int top = area.top(); top <= area.bottom(); top += band.height()) {
    const int count = std::min(band.height(), area.bottom() + 1 - top);
    for (int r = 0; r < count; ++r) {
      const uchar* in = rows.constScanLine(bottom - shown[top + r - dy - destination.top()]);
      QRgb* out = reinterpret_cast<QRgb*>(band.scanLine(r));
      if (indexed) {
        for (std::size_t x = 0; x < columns.size(); ++x) out[x] = table[in[columns[x]]];
      } else {
        for (std::size_t x = 0; x < columns.size(); ++x) {
          const uchar* p = in + 3 * static_cast<std::size_t>(columns[x]);
          out[x] = qRgb(p[2], p[1], p[0]);
        }
      }
    }
    painter.drawImage(QPoint(area.left() - dx, top - dy), band, QRect(0, 0, area.width(), count));
  }
  return true;
}

}  // namespace

QImage DibToQImage(const CDIB& dib) {
  if (dib.IsEmpty()) return QImage();
  // The stored rows (bottom row first), turned upright by the copy.
  return DibRows(dib).mirrored(false, true);
}

QImage DibRows(const CDIB& dib) {
  if (dib.IsEmpty()) return QImage();
  QImage rows(dib.Bits(), dib.Width(), dib.Height(), dib.RowBytes(), FormatOf(dib));
  if (dib.BitCount() != 24) {
    QList<QRgb> table;
    for (const PaletteEntry& e : dib.Palette()) table.append(qRgb(e.red, e.green, e.blue));
    rows.setColorTable(table);
  }
  return rows;
}

std::vector<int> RowsShown(int rows, int shown, QImage::Format format) {
  std::vector<int> out(static_cast<std::size_t>(std::max(shown, 0)), 0);
  if (rows <= 0 || shown <= 0) return out;
  // A probe column of the same format whose pixels name their row, scaled as the picture is.
  QImage probe(2, rows, format);
  const bool indexed = format == QImage::Format_Indexed8;
  if (indexed) {
    QList<QRgb> grey;
    for (int i = 0; i < 256; ++i) grey.append(qRgb(i, i, i));
    probe.setColorTable(grey);
  }
  for (int r = 0; r < rows; ++r) {
    if (indexed) {
      probe.setPixel(0, r, r & 0xff);
      probe.setPixel(1, r, (r >> 8) & 0xff);
    } else {
      probe.setPixel(0, r, qRgb(r & 0xff, (r >> 8) & 0xff, (r >> 16) & 0xff));
      probe.setPixel(1, r, qRgb(r & 0xff, (r >> 8) & 0xff, (r >> 16) & 0xff));
    }
  }
  QImage result(2, shown, QImage::Format_RGB32);
  {
    QPainter painter(&result);
    painter.drawImage(QRect(0, 0, 2, shown), probe, QRect(0, 0, 2, rows));
  }
  for (int y = 0; y < shown; ++y) {
    const QRgb a = result.pixel(0, y), b = result.pixel(1, y);
    out[y] = indexed ? qRed(a) | qRed(b) << 8 : qRed(a) | qGreen(a) << 8 | qBlue(a) << 16;
  }
  return out;
}

bool PaintDib(QPainter& painter, CDIB& dib, const QRect& destination, const QRect& source,
              bool stretch) {
  if (dib.IsEmpty()) return false;
  const auto wait = dib.TakePaintWait(std::chrono::steady_clock::now());
  if (wait.count() > 0) std::this_thread::sleep_for(wait);
  const bool scaled = stretch && destination.size() != source.size();
  if (dib.BitCount() == 1) {
    // Two-colour bitmaps are small masks, never frames: copied upright as they are.
    const QImage image = DibToQImage(dib);
    if (scaled)
      painter.drawImage(destination, image, source);
    else
      painter.drawImage(destination.topLeft(), image, source);
    return true;
  }
  const QImage rows = DibRows(dib);
  if ((source & rows.rect()).isEmpty()) return true;
  const QRect stored(source.left(), rows.height() - source.top() - source.height(), source.width(),
                     source.height());
  // On the screen a scaled picture shows, row for row, what the upright picture showed; a
  // printer or a file takes the picture once, whole.
  const QPaintEngine* engine = painter.paintEngine();
  if (scaled && engine && engine->type() == QPaintEngine::Raster) {
    if (!PaintComposed(painter, rows, destination, source))
      PaintRowRuns(painter, rows, destination, source);
  } else {
    PaintTurned(painter, rows, scaled ? destination : QRect(destination.topLeft(), source.size()),
                stored, scaled);
  }
  return true;
}

void CopyDibToClipboard(const CDIB& dib) {
  if (dib.IsEmpty()) return;
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(DibToQImage(dib));
}
