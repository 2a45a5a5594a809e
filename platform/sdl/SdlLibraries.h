#pragma once

// The parts of SDL that drawing a scene needs beyond SDL itself: the font
// renderer and the image loader. Both the window and the offscreen canvas
// start them through this; neither part needs a display.

namespace encore {

class SdlDrawingLibraries {
public:
    // Throws FontError when the font renderer cannot start.
    SdlDrawingLibraries();
    ~SdlDrawingLibraries();
    SdlDrawingLibraries(const SdlDrawingLibraries&) = delete;
    SdlDrawingLibraries& operator=(const SdlDrawingLibraries&) = delete;
};

}  // namespace encore
