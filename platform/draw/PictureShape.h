#pragma once

// Where a picture, as rasterised, hides what lies under it and where it
// draws at all: read once from its pixels, so that the drawing can leave
// out what an opaque window covers and draw a sheet of a few spots of
// light as those spots alone.

#include <cstdint>
#include <vector>

#include "platform/draw/DirtyRegion.h"

namespace encore {

struct PictureShape {
    // The pixels that let nothing show through (a panel less its rounded
    // corners); `whole` when that is all of them.
    PixelRect opaque;
    bool whole = false;
    // Rectangles that hold every pixel that is not transparent; empty for
    // all of the picture.
    std::vector<PixelRect> inked;
    // The box around every pixel that is not transparent (a label's text
    // in its wrapped width); empty for a picture that shows nothing.
    PixelRect inkedBox;
};

// The shape of a picture of width x height pixels whose alpha values are
// at alpha[y * pitch + x * step] (255: opaque).
PictureShape ShapeOfPicture(const uint8_t* alpha, int width, int height, int pitch, int step);

}  // namespace encore
