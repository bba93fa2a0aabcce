#pragma once

// Pictures the program draws itself (toolbar bitmaps, the marker, corner, colour and layout
// pictures of dialogs and menus). They are drawn in code whenever they are shown, at the pixel
// ratio of the screen that shows them (1, 1.5, 2 …), so they are as sharp as the screen allows
// and follow a window that moves to a screen of another ratio. A picture scaled up from a fixed
// low-resolution pixmap would be blurred or blocky there.
//
// A picture is drawn in its own units: the drawer paints the design rectangle (0, 0) to
// (design width, design height) and the painter it gets is scaled to the size and ratio asked for.

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QSizeF>

#include <functional>

class QLabel;
class QPainter;

namespace platform {

// Draws one picture in its design units; a disabled picture is drawn in grey where it matters.
using PictureDrawer = std::function<void(QPainter& painter, bool disabled)>;

// An icon that draws itself at every size and pixel ratio asked of it. It keeps the design's
// aspect: asked for a size of another shape it fills the largest part of it that has the
// design's shape.
QIcon DrawnIcon(PictureDrawer drawer, QSizeF design);

// The picture drawn into size device-independent pixels at ratio device pixels per pixel.
QPixmap DrawnPixmap(const PictureDrawer& drawer, QSizeF design, QSize size, qreal ratio,
                    bool disabled = false);

// Shows icon in label at size device-independent pixels, drawn at the label's pixel ratio, and
// drawn again whenever the label is painted at another ratio (its window moved to another
// screen). A null icon clears the label's picture.
void ShowPicture(QLabel* label, const QIcon& icon, QSize size);

}  // namespace platform
