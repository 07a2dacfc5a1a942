// Paints the picture of the data areas with QPainter: the window's view and the PDF's image
// draw the same blocks the SVG of the HTML report draws.
#pragma once

#include "report/data_array_picture.h"

#include <QImage>

class QPainter;

namespace zr9::ui {

// Paints at the picture's own pixels; scale the painter for another size.
void Paint_Picture(QPainter& painter, const Data_Array_Picture& picture);

// The picture as an image, `scale` times its size, on white.
QImage Picture_Image(const Data_Array_Picture& picture, double scale = 1.0);

} // namespace zr9::ui
