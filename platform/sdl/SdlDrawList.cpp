/*
 * Packs each geometry call into one run of bytes for the draw list and later unpacks it to draw.
 * AddGeometry and ReplayGeometry must agree on that layout, since nothing in the bytes describes
 * it but the two counts in front. A texture carries a pointer to its shape in SDL's user data;
 * replay reads it to choose between copying and blending.
 */
#include "platform/sdl/SdlDrawList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace encore {

namespace {

// A call's bytes: the two counts, then the vertices, then the indices.
struct Counts {
    int vertices = 0;
    int indices = 0;
};

// A textured quad copied pixel for pixel: its texture as big as the
// rectangle it covers, shown whole and the right way round.
bool CopiedPixelForPixel(SDL_Texture* texture, const SDL_Vertex* v, int vertexCount, int indexCount)
{
    // A plain fill has no texels to cut, so a clip leaves it exact.
    if (texture == nullptr) return true;
    if (vertexCount != 4 || indexCount != 6) return false;
    int w = 0;
    int h = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0) return false;
    const bool wholeTexture =
        v[0].tex_coord.x == 0 && v[0].tex_coord.y == 0 && v[2].tex_coord.x == 1 && v[2].tex_coord.y == 1;
    return wholeTexture && v[2].position.x - v[0].position.x == static_cast<float>(w) &&
           v[2].position.y - v[0].position.y == static_cast<float>(h);
}

}  // namespace

void AddGeometry(DrawList& list, SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount,
                 const int* indices, int indexCount, bool pixelForPixel, const PixelRect& covers)
{
    // The box starts inside out, so the first vertex sets all four sides.
    float left = std::numeric_limits<float>::max();
    float top = left;
    float right = std::numeric_limits<float>::lowest();
    float bottom = right;
    for (int i = 0; i < vertexCount; ++i) {
        left = std::min(left, vertices[i].position.x);
        right = std::max(right, vertices[i].position.x);
        top = std::min(top, vertices[i].position.y);
        bottom = std::max(bottom, vertices[i].position.y);
    }
    const size_t vertexBytes = sizeof(SDL_Vertex) * static_cast<size_t>(vertexCount);
    const size_t indexBytes = sizeof(int) * static_cast<size_t>(indexCount);
    // Kept between calls to reuse its memory; the contents last only until the next call on this
    // thread.
    static thread_local std::vector<unsigned char> bytes;
    bytes.resize(sizeof(Counts) + vertexBytes + indexBytes);
    const Counts counts{vertexCount, indexCount};
    // A quad takes 8 bytes of counts, 80 of vertices and 24 of indices, 112 in all.
    std::memcpy(bytes.data(), &counts, sizeof counts);
    std::memcpy(bytes.data() + sizeof counts, vertices, vertexBytes);
    std::memcpy(bytes.data() + sizeof counts + vertexBytes, indices, indexBytes);
    list.Add(texture, bytes.data(), bytes.size(), CoveringPixels(left, top, right, bottom),
             pixelForPixel || CopiedPixelForPixel(texture, vertices, vertexCount, indexCount), covers);
}

PictureShape ShapeOfSurface(const SDL_Surface& surface)
{
    if (surface.format->Amask == 0)
        return {{0, 0, surface.w, surface.h}, true, {}, {0, 0, surface.w, surface.h}};
    if (surface.format->BytesPerPixel != 4) return {};
    // The byte of each pixel that holds its alpha.
    int shift = 0;
    while (shift < 32 && ((surface.format->Amask >> shift) & 0xff) != 0xff) shift += 8;
    // No aligned byte is all alpha, as with a two-bit mask of 0xc0000000.
    if (shift >= 32) return {};
    // A mask of 0xff000000 gives shift 24: byte 3 in little-endian memory, byte 0 in big-endian.
    const int byte = SDL_BYTEORDER == SDL_LIL_ENDIAN ? shift / 8 : 3 - shift / 8;
    return ShapeOfPicture(static_cast<const uint8_t*>(surface.pixels) + byte, surface.w, surface.h,
                          surface.pitch, 4);
}

void SetShape(SDL_Texture& texture, const PictureShape& shape)
{
    // Only the pointer is stored; the const is cast away because SDL takes a plain void pointer,
    // and ShapeOf puts it back.
    SDL_SetTextureUserData(&texture, const_cast<PictureShape*>(&shape));
}

const PictureShape* ShapeOf(SDL_Texture* texture)
{
    return texture != nullptr ? static_cast<const PictureShape*>(SDL_GetTextureUserData(texture)) : nullptr;
}

void ReplayGeometry(SDL_Renderer& renderer, const DrawList& list, const DrawList::Call& call)
{
    const unsigned char* const bytes = list.data(call);
    Counts counts;
    // Copied out rather than cast in place, as raw bytes promise no alignment for these types.
    std::memcpy(&counts, bytes, sizeof counts);
    static thread_local std::vector<SDL_Vertex> vertices;
    static thread_local std::vector<int> indices;
    vertices.resize(static_cast<size_t>(counts.vertices));
    indices.resize(static_cast<size_t>(counts.indices));
    std::memcpy(vertices.data(), bytes + sizeof counts, sizeof(SDL_Vertex) * vertices.size());
    std::memcpy(indices.data(), bytes + sizeof counts + sizeof(SDL_Vertex) * vertices.size(),
                sizeof(int) * indices.size());

    auto* const texture = static_cast<SDL_Texture*>(const_cast<void*>(call.picture));
    const PictureShape* const shape = ShapeOf(texture);
    bool copied = shape != nullptr && shape->whole;
    // One faded vertex is enough to need blending: its alpha applies to an opaque texture too.
    for (const SDL_Vertex& vertex : vertices) copied = copied && vertex.color.a == 255;
    if (copied) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(&renderer, texture, vertices.data(), counts.vertices, indices.data(), counts.indices);
    // The blend mode belongs to the texture, not the call: left at none, a later faded call would
    // be copied without blending.
    if (copied) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

}  // namespace encore
