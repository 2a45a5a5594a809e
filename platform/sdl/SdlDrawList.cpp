#include "platform/sdl/SdlDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace encore {

namespace {

// How far ahead in the last frame's list a call is looked for: far enough
// for the objects a frame adds or removes, short enough to stay cheap.
constexpr size_t kLookAhead = 64;

// What an opaque texture's user data points to.
const char kOpaque = 0;

size_t Mix(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

size_t HashBytes(const void* data, size_t size)
{
    // FNV-1a: the vertices are a few dozen bytes.
    size_t hash = 1469598103934665603ull;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// A textured quad copied pixel for pixel: its texture as big as the
// rectangle it covers, shown whole and the right way round.
bool CopiedPixelForPixel(SDL_Texture* texture, const SDL_Vertex* v, int vertexCount, int indexCount)
{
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

void DrawList::Clear()
{
    vertices_.clear();
    indices_.clear();
    calls_.clear();
}

void DrawList::Add(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                   int indexCount, bool pixelForPixel)
{
    Call call;
    call.texture = texture;
    call.firstVertex = static_cast<int>(vertices_.size());
    call.vertexCount = vertexCount;
    call.firstIndex = static_cast<int>(indices_.size());
    call.indexCount = indexCount;
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    indices_.insert(indices_.end(), indices, indices + indexCount);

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
    // A pixel of margin all round: the rasteriser's edge rules are its own.
    const int x0 = static_cast<int>(std::floor(left)) - 1;
    const int y0 = static_cast<int>(std::floor(top)) - 1;
    call.bounds = {x0, y0, static_cast<int>(std::ceil(right)) + 1 - x0,
                   static_cast<int>(std::ceil(bottom)) + 1 - y0};
    call.clipsExactly = pixelForPixel || CopiedPixelForPixel(texture, vertices, vertexCount, indexCount);

    size_t hash = std::hash<const void*>{}(texture);
    hash = Mix(hash, HashBytes(vertices, sizeof(SDL_Vertex) * static_cast<size_t>(vertexCount)));
    hash = Mix(hash, HashBytes(indices, sizeof(int) * static_cast<size_t>(indexCount)));
    call.hash = hash;
    calls_.push_back(call);
}

void DrawList::MarkOpaque(SDL_Texture& texture)
{
    SDL_SetTextureUserData(&texture, const_cast<char*>(&kOpaque));
}

void DrawList::Replay(SDL_Renderer& renderer, const Call& call) const
{
    const SDL_Vertex* const vertices = vertices_.data() + call.firstVertex;
    bool copied = call.texture != nullptr && SDL_GetTextureUserData(call.texture) == &kOpaque;
    for (int i = 0; copied && i < call.vertexCount; ++i) copied = vertices[i].color.a == 255;
    if (copied) SDL_SetTextureBlendMode(call.texture, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(&renderer, call.texture, vertices, call.vertexCount, indices_.data() + call.firstIndex,
                       call.indexCount);
    if (copied) SDL_SetTextureBlendMode(call.texture, SDL_BLENDMODE_BLEND);
}

bool DrawList::Same(const Call& mine, const DrawList& other, const Call& theirs) const
{
    return mine.hash == theirs.hash && mine.texture == theirs.texture &&
           mine.vertexCount == theirs.vertexCount && mine.indexCount == theirs.indexCount &&
           std::memcmp(vertices_.data() + mine.firstVertex, other.vertices_.data() + theirs.firstVertex,
                       sizeof(SDL_Vertex) * static_cast<size_t>(mine.vertexCount)) == 0 &&
           std::memcmp(indices_.data() + mine.firstIndex, other.indices_.data() + theirs.firstIndex,
                       sizeof(int) * static_cast<size_t>(mine.indexCount)) == 0;
}

// The calls found in both lists in the same order draw the same pixels
// wherever no other call reaches: a pixel outside every unmatched call sees
// the same calls, in the same order, in both frames.
void DrawList::Differences(const DrawList& previous, const DrawList& next, DirtyRegion& region)
{
    size_t from = 0;  // the first call of the previous list not yet passed
    for (const Call& call : next.calls_) {
        const size_t end = std::min(previous.calls_.size(), from + kLookAhead);
        size_t match = end;
        for (size_t i = from; i < end; ++i) {
            if (next.Same(call, previous, previous.calls_[i])) {
                match = i;
                break;
            }
        }
        if (match == end) {
            region.Add(call.bounds);
            continue;
        }
        for (size_t i = from; i < match; ++i) region.Add(previous.calls_[i].bounds);
        from = match + 1;
    }
    for (size_t i = from; i < previous.calls_.size(); ++i) region.Add(previous.calls_[i].bounds);

    // A stretched call is drawn whole or not at all.
    if (region.empty()) return;
    for (bool grew = true; grew;) {
        grew = false;
        for (const Call& call : next.calls_)
            if (!call.clipsExactly && region.Swallow(call.bounds)) grew = true;
    }
}

}  // namespace encore
