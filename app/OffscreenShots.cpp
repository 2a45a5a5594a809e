/*
 * Renders a scene into a PNG without a window, behind a callable that keeps its state between
 * pictures. The first call starts the SDL libraries and builds a canvas; later calls draw on that
 * same canvas for as long as the size asked for stays the same.
 */
#include "app/OffscreenShots.h"

#include <fmt/format.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/sdl/SdlLibraries.h"
#include "platform/sdl/SdlOffscreen.h"

namespace encore {

namespace {

class Screenshots {
public:
    explicit Screenshots(std::filesystem::path assets) : assets_(std::move(assets)) {}

    void Take(const GameObject& root, int width, int height, const std::filesystem::path& file, double time)
    {
        if (!libraries_) libraries_.emplace();
        // Two shots at 800x600 share one canvas, and a third at 400x600 builds another. The old
        // canvas goes first, so a constructor that throws leaves canvas_ null and the next call
        // builds again.
        if (!canvas_ || canvas_->width() != width || canvas_->height() != height) {
            canvas_.reset();
            const char* const font = std::getenv("ENCORE_FONT");
            canvas_ = std::make_unique<OffscreenCanvas>(width, height, assets_,
                                                        DefaultFontFiles(font != nullptr ? font : ""));
        }
        canvas_->Draw(root, time);
        std::string error;
        if (!canvas_->Save(file, error))
            throw std::runtime_error(fmt::format("cannot write the screenshot {}: {}", file.string(), error));
    }

private:
    std::filesystem::path assets_;
    // Declared before canvas_ because members are destroyed in reverse order.
    std::optional<SdlDrawingLibraries> libraries_;  // outlives the canvas's fonts
    std::unique_ptr<OffscreenCanvas> canvas_;
};

}  // namespace

ShotTaker OffscreenShots(const std::filesystem::path& assets)
{
    // Shared, since a ShotTaker is copied.
    auto shots = std::make_shared<Screenshots>(assets);
    return [shots](const GameObject& root, int width, int height, const std::filesystem::path& file,
                   double time) { shots->Take(root, width, height, file, time); };
}

}  // namespace encore
