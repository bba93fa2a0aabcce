#pragma once

// Painting and clipboard copy of a CDIB. The bitmap becomes a QImage only here, to be painted;
// everything else works on the bitmap's own layout.

#include <QImage>
#include <QRect>

#include <vector>

class CDIB;
class QPainter;

// The bitmap as an image, top row first (a copy); a null image for an empty bitmap.
QImage DibToQImage(const CDIB& dib);

// The bitmap's stored rows as an image over its own bits, without a copy: row 0 of the image is
// the bitmap's bottom row. Valid while the bitmap keeps its size; a null image for an empty
// bitmap.
QImage DibRows(const CDIB& dib);

// Paints the source rectangle of the bitmap (in top-down image coordinates) into the destination
// rectangle, scaled when stretch is set and the sizes differ, else unscaled at the destination's
// top left. The bitmap's rows are drawn where they are, upside down through the painter: nothing
// of the picture is copied. Scaled, each destination row shows the source row a nearest-pixel
// scaling of the upright picture shows. The first paint of a new image waits for what is left of
// the paint delay (bounded; repaints never wait). False for an empty bitmap.
bool PaintDib(QPainter& painter, CDIB& dib, const QRect& destination, const QRect& source,
              bool stretch);

// The source row (counted from the first of the rows drawn) that the painter's nearest-pixel
// scaling shows in each of `shown` destination rows when it draws `rows` rows of an image of
// `format` into them.
std::vector<int> RowsShown(int rows, int shown, QImage::Format format);

// Puts a copy of the bitmap on the clipboard.
void CopyDibToClipboard(const CDIB& dib);
