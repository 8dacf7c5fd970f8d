#include "window_size.h"

#include <algorithm>

namespace paginor {

WindowSize ChooseWindowSize(int32_t width, int32_t height, int32_t screenWidth) {
    using Placement = WindowSize::Placement;
    if (width == 1)
        return {Placement::Maximised};
    // A window without an area would never show: such a size (a pixel field that held no
    // number is saved as 0) counts as none given.
    if (width != 2 && width > 0 && height > 0)
        return {Placement::Centred, width, height};
    switch (screenWidth) {
    case 640:
        return {Placement::Centred, 426, 320};
    case 800:
        return {Placement::Centred, 533, 400};
    case 1024:
        return {Placement::Centred, 682, 512};
    default:
        return {Placement::At, 800, 600, 140, 80};
    }
}

WindowSize FitWindow(const WindowSize& size, const ScreenArea& area) {
    using Placement = WindowSize::Placement;
    if (size.placement == Placement::Maximised)
        return size;
    WindowSize fitted = size;
    fitted.placement = Placement::At;
    fitted.width = std::clamp(size.width, 1, std::max(area.width, 1));
    fitted.height = std::clamp(size.height, 1, std::max(area.height, 1));
    const int32_t freeWidth = area.width - fitted.width;
    const int32_t freeHeight = area.height - fitted.height;
    if (size.placement == Placement::Centred) {
        // The area's centre pixel, as the window system counts it, under the window's.
        fitted.left = area.left + (area.width - 1) / 2 - fitted.width / 2;
        fitted.top = area.top + (area.height - 1) / 2 - fitted.height / 2;
    }
    fitted.left = std::clamp(fitted.left, area.left, area.left + std::max(freeWidth, 0));
    fitted.top = std::clamp(fitted.top, area.top, area.top + std::max(freeHeight, 0));
    return fitted;
}

} // namespace paginor
