#include "platform/ui/drawnpicture.h"

#include <QEvent>
#include <QIconEngine>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace platform {
namespace {

// The largest size within room that has the design's shape.
QSize Fit(QSizeF design, QSize room) {
  if (design.isEmpty() || room.isEmpty()) return QSize();
  return design.scaled(QSizeF(room), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
}

void DrawInto(const PictureDrawer& drawer, QSizeF design, QPainter& painter, const QRectF& target,
              bool disabled) {
  painter.save();
  painter.translate(target.topLeft());
  painter.scale(target.width() / design.width(), target.height() / design.height());
  drawer(painter, disabled);
  painter.restore();
}

class DrawnEngine : public QIconEngine {
 public:
  DrawnEngine(PictureDrawer drawer, QSizeF design) : drawer_(std::move(drawer)), design_(design) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    const QSize size = Fit(design_, rect.size());
    QRect target(QPoint(), size);
    target.moveCenter(rect.center());
    DrawInto(drawer_, design_, *painter, target, mode == QIcon::Disabled);
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    return Fit(design_, size);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  // QIcon asks with the size in device pixels (the size the picture is shown at times the
  // scale); it sets the pixmap's ratio itself.
  QPixmap scaledPixmap(const QSize& pixels, QIcon::Mode mode, QIcon::State, qreal) override {
    return DrawnPixmap(drawer_, design_, Fit(design_, pixels), 1.0, mode == QIcon::Disabled);
  }
  QIconEngine* clone() const override { return new DrawnEngine(drawer_, design_); }

 private:
  PictureDrawer drawer_;
  QSizeF design_;
};

// Keeps a label's picture at the label's pixel ratio: before each paint at a ratio the picture
// was not drawn for, it is drawn again.
class PictureKeeper : public QObject {
 public:
  explicit PictureKeeper(QLabel* label) : QObject(label), label_(label) {
    label->installEventFilter(this);
  }
  void Show(const QIcon& icon, QSize size) {
    icon_ = icon;
    size_ = size;
    Render();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !icon_.isNull() &&
        ratio_ != label_->devicePixelRatioF())
      Render();
    return false;
  }

 private:
  // The ratio drawn for is kept apart from the pixmap's own, which a picture of fixed sizes
  // (a style's icon) may not match: the label would be drawn again at every paint.
  void Render() {
    ratio_ = label_->devicePixelRatioF();
    label_->setPixmap(icon_.isNull() ? QPixmap() : icon_.pixmap(size_, ratio_));
  }

  QLabel* label_;
  QIcon icon_;
  QSize size_;
  qreal ratio_ = 0;
};

}  // namespace

QIcon DrawnIcon(PictureDrawer drawer, QSizeF design) {
  return QIcon(new DrawnEngine(std::move(drawer), design));
}

QPixmap DrawnPixmap(const PictureDrawer& drawer, QSizeF design, QSize size, qreal ratio,
                    bool disabled) {
  if (size.isEmpty() || design.isEmpty() || !(ratio > 0)) return QPixmap();
  const QSize pixels(static_cast<int>(std::ceil(size.width() * ratio)),
                     static_cast<int>(std::ceil(size.height() * ratio)));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    DrawInto(drawer, design, painter, QRectF(QPointF(0, 0), QSizeF(pixels)), disabled);
  }
  image.setDevicePixelRatio(ratio);
  return QPixmap::fromImage(image);
}

void ShowPicture(QLabel* label, const QIcon& icon, QSize size) {
  if (!label) return;
  PictureKeeper* keeper = nullptr;
  for (QObject* child : label->children())
    if ((keeper = dynamic_cast<PictureKeeper*>(child))) break;
  if (!keeper) keeper = new PictureKeeper(label);
  keeper->Show(icon, size);
}

}  // namespace platform
