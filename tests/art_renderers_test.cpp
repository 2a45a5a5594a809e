// Every piece of the game's art looks the same in the window's SVG loader
// (SDL2_image) and in a browser's: librsvg's rsvg-convert stands in for the
// browser. Edges may differ by their antialiasing, fills and gradients not
// (a gradient one loader cannot read comes out as a flat colour there).

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

extern char** environ;

namespace encore {
namespace {

const std::filesystem::path kArt = ENCORE_SOURCE_ASSETS "/art";

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface AsRgba(SDL_Surface* loaded)
{
    if (loaded == nullptr) return nullptr;
    Surface converted(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(loaded);
    return converted;
}

// The window's rasterisation at the picture's own size.
Surface WindowLoader(const std::filesystem::path& svg)
{
    SDL_RWops* const probe = SDL_RWFromFile(svg.c_str(), "rb");
    const Surface natural = AsRgba(probe != nullptr ? IMG_LoadSVG_RW(probe) : nullptr);
    if (probe != nullptr) SDL_RWclose(probe);
    if (!natural) return nullptr;
    SDL_RWops* const source = SDL_RWFromFile(svg.c_str(), "rb");
    Surface sized = AsRgba(source != nullptr ? IMG_LoadSizedSVG_RW(source, natural->w, natural->h) : nullptr);
    if (source != nullptr) SDL_RWclose(source);
    return sized;
}

// librsvg's, at the same size; null when rsvg-convert cannot be run.
Surface Librsvg(const std::filesystem::path& svg, int w, int h, const std::filesystem::path& png)
{
    const std::string width = std::to_string(w);
    const std::string height = std::to_string(h);
    std::vector<std::string> args = {"rsvg-convert", "-w", width,        "-h",
                                     height,         "-o", png.string(), svg.string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, argv.data(), environ) != 0) return nullptr;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return nullptr;
    return AsRgba(IMG_Load(png.c_str()));
}

// How the two differ, in the colours seen over a mid grey (0..255): on
// average, and at most over any block of kBlock x kBlock pixels, where a
// small gradient drawn flat shows though the whole picture hides it while
// antialiased edges, a pixel wide, stay below it (the fine strings of the
// big guitars come to about 20; a sky drawn flat in the garage's windows to
// nearly 80).
constexpr int kBlock = 12;
struct Difference {
    double mean = 0;
    double worstBlock = 0;
};

Difference Compare(const SDL_Surface& a, const SDL_Surface& b)
{
    double total = 0;
    const int blocksX = (a.w + kBlock - 1) / kBlock;
    const int blocksY = (a.h + kBlock - 1) / kBlock;
    std::vector<double> blocks(static_cast<size_t>(blocksX) * blocksY, 0);
    for (int y = 0; y < a.h; ++y) {
        const auto* rowA = static_cast<const uint8_t*>(a.pixels) + y * a.pitch;
        const auto* rowB = static_cast<const uint8_t*>(b.pixels) + y * b.pitch;
        for (int x = 0; x < a.w; ++x) {
            const uint8_t* const pa = rowA + x * 4;
            const uint8_t* const pb = rowB + x * 4;
            int largest = 0;
            for (int c = 0; c < 3; ++c) {
                const int seenA = (pa[c] * pa[3] + 128 * (255 - pa[3])) / 255;
                const int seenB = (pb[c] * pb[3] + 128 * (255 - pb[3])) / 255;
                largest = std::max(largest, std::abs(seenA - seenB));
            }
            total += largest;
            blocks[static_cast<size_t>(y / kBlock) * blocksX + x / kBlock] += largest;
        }
    }
    const double worst = *std::max_element(blocks.begin(), blocks.end());
    return {total / (static_cast<double>(a.w) * a.h), worst / (kBlock * kBlock)};
}

TEST(ArtRenderers, EveryPictureLooksTheSameInTheWindowAndInTheBrowser)
{
    testing::TempFolder folder;
    std::vector<std::filesystem::path> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(kArt))
        if (entry.path().extension() == ".svg") pictures.push_back(entry.path());
    std::sort(pictures.begin(), pictures.end());
    ASSERT_GT(pictures.size(), 100u);

    for (const std::filesystem::path& svg : pictures) {
        SCOPED_TRACE(svg.filename().string());
        const Surface window = WindowLoader(svg);
        ASSERT_TRUE(window) << IMG_GetError();
        const Surface browser = Librsvg(svg, window->w, window->h, folder.path() / "picture.png");
        ASSERT_TRUE(browser) << "rsvg-convert did not draw it (apt-get install librsvg2-bin)";
        ASSERT_EQ(browser->w, window->w);
        ASSERT_EQ(browser->h, window->h);
        const Difference difference = Compare(*window, *browser);
        EXPECT_LT(difference.mean, 2.0) << "on average";
        EXPECT_LT(difference.worstBlock, 32.0) << "in some part of it";
    }
}

}  // namespace
}  // namespace encore
