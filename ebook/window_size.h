// The e-book window's start size, chosen from the configured Width and Height and the width
// of the screen.
#pragma once

#include <cstdint>

namespace paginor {

struct WindowSize {
    enum class Placement { Maximised, Centred, At };
    Placement placement = Placement::Centred;
    int32_t width = 0;
    int32_t height = 0;
    // Only for Placement::At.
    int32_t left = 0;
    int32_t top = 0;
};

// Width 1: maximised. Width 2: two-thirds of the usual screen of that width (fixed sizes for
// 640, 800 and 1024 pixels, else 800 x 600 at 140, 80). Otherwise Width x Height, centred, as
// long as both are above 0; else as for Width 2.
WindowSize ChooseWindowSize(int32_t width, int32_t height, int32_t screenWidth);

// The part of the screen a window may take (without panels and docks).
struct ScreenArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The size placed on the area: no larger than the area, and wholly inside it; a centred
// window is centred on the area. A maximised size stays as it is.
WindowSize FitWindow(const WindowSize& size, const ScreenArea& area);

} // namespace paginor
