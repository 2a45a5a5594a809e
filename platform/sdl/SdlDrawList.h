#pragma once

// One frame's drawing as the list of SDL geometry calls it makes, kept until
// the next frame so that the two can be compared: what differs is drawn
// again, the rest of the output is left as it is.

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "platform/DirtyRegion.h"

namespace encore {

class DrawList {
public:
    struct Call {
        SDL_Texture* texture = nullptr;
        int firstVertex = 0, vertexCount = 0;
        int firstIndex = 0, indexCount = 0;
        PixelRect bounds;  // the output pixels it may touch
        // Drawn through a clip, it gives the pixels it gives drawn whole. A
        // stretched texture does not: SDL rounds the part it cuts out, which
        // shifts the picture by a fraction of a pixel.
        bool clipsExactly = true;
        size_t hash = 0;
    };

    void Clear();
    // `pixelForPixel`: the caller knows the texture is copied unstretched
    // (a whole texture as big as its quad is seen to be by itself).
    void Add(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
             int indexCount, bool pixelForPixel = false);

    // A texture with no transparent pixel: drawn unfaded, it is copied
    // rather than blended, which gives the same pixels for less work.
    static void MarkOpaque(SDL_Texture& texture);

    const std::vector<Call>& calls() const { return calls_; }
    // Draws one call, through whatever clip is set.
    void Replay(SDL_Renderer& renderer, const Call& call) const;

    // Where `next` differs from `previous`: the places of the calls that
    // are not in both, in the same order. Calls drawn stretched are then
    // taken whole wherever the region touches them.
    static void Differences(const DrawList& previous, const DrawList& next, DirtyRegion& region);

private:
    bool Same(const Call& mine, const DrawList& other, const Call& theirs) const;

    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Call> calls_;
};

}  // namespace encore
