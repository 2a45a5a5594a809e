#pragma once

// SDL's geometry calls in a frame's draw list (platform/draw/DrawList.h): each
// call keeps its vertices and indices, to be compared with the last frame's
// and replayed where the frame differs.

#include <SDL.h>

#include "platform/draw/DrawList.h"
#include "platform/draw/PictureShape.h"

namespace encore {

// Records a geometry call. `pixelForPixel`: the caller knows the texture
// is copied unstretched (a whole texture as big as its quad is seen to be
// by itself). A stretched texture does not clip exactly: SDL rounds the
// part it cuts out, which shifts the picture by a fraction of a pixel.
// `covers`: the output pixels it paints whatever lies under them.
void AddGeometry(DrawList& list, SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount,
                 const int* indices, int indexCount, bool pixelForPixel = false,
                 const PixelRect& covers = {});

// The shape of a surface's pixels, which a texture made from it keeps.
PictureShape ShapeOfSurface(const SDL_Surface& surface);
// Tells the drawing where the texture hides what lies under it and where
// it draws at all; drawn unfaded, a texture opaque all over is copied rather
// than blended, which gives the same pixels for less work. `shape`
// outlives the texture.
void SetShape(SDL_Texture& texture, const PictureShape& shape);
// Null for a texture that was not given one.
const PictureShape* ShapeOf(SDL_Texture* texture);

// Draws one recorded call, through whatever clip is set.
void ReplayGeometry(SDL_Renderer& renderer, const DrawList& list, const DrawList::Call& call);

}  // namespace encore
