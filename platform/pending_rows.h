#pragma once

// PendingRows: the rows of a picture made when they are first read. A reader that reads a few
// windows of a large picture has only those made; any other reader has the whole picture made
// before it reads a row.

namespace platform {

class PendingRows {
 public:
  virtual ~PendingRows() = default;
  // Makes the pixels of the rectangle (columns from x0, rows from y0 counted from the picture's
  // top; clipped to the picture). Any thread may ask, several at once: each pixel is made once,
  // and every caller returns once its whole rectangle is made.
  virtual void Make(int x0, int y0, int width, int height) = 0;
  // Makes every pixel not made yet.
  virtual void MakeAll() = 0;
};

}  // namespace platform
