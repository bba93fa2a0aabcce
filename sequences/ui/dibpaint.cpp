#include "sequences/ui/dibpaint.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>

#include <chrono>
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

// Scaled: each run of destination rows that shows one source row is that row stretched over
// them, so the rows are taken upright without turning the picture.
void PaintScaled(QPainter& painter, const QImage& rows, const QRect& destination,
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
    PaintScaled(painter, rows, destination, source);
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
