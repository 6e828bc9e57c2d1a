// Drawing registered images onto the canvas.
#pragma once

#include "canvas/simple_canvas.h"
#include "images/registry.h"

// Puts the whole image into rect (canvas coordinates) of the canvas's surface:
// 32-bit images blended by their alpha (premultiplied ones as stored, straight ones
// premultiplied in a copy), others copied; then invalidates the rectangle, unless the
// window is gone. The stored image is never changed.
void DrawImageRect(SimpleCanvas& canvas, RECT rect, const ImageRecord* record);
