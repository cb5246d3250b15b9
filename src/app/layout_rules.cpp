/*
 * Pixel arithmetic for the main window's controls: right alignment, three lamp panels, the log and
 * details split, a list column's width, and a window centred and clamped to the screen's free
 * area.
 */
#include "app/layout_rules.h"

#include <algorithm>

#include <cmath>

namespace app {

int RightAligned(int containerWidth, int controlWidth, int n) {
    return containerWidth - controlWidth - n;
}

std::array<Span, 3> LampPanels(int statusWidth) {
    // For 301, w = 100; the panels start at 0, 98 and 196, the last 105 wide, so each overlaps the
    // one before by two pixels.
    const int w = static_cast<int>(std::lround(statusWidth / 3.0));
    const int ftpLeft = 2 * w - 4;
    return {Span{0, w}, Span{w - 2, w}, Span{ftpLeft, statusWidth - ftpLeft}};
}

ListHeights SplitLogAndDetails(int freeHeight) {
    // For 370, log = 170 and details = 200.
    const int log = static_cast<int>(std::lround(freeHeight * 85.0 / 185.0));
    return {log, freeHeight - log};
}

int SecondColumnWidth(int listWidth, int firstColumnWidth) {
    return listWidth - firstColumnWidth - 21;
}

Box CentredOnScreen(const Box& over, int width, int height, int minHeight, const Box& available,
                    const Frame& frame) {
    const int roomHeight = available.Height - frame.Top - frame.Bottom;
    const int h = std::max(std::min(height, roomHeight), minHeight);
    const int outerWidth = width + 2 * frame.Side;
    const int outerHeight = h + frame.Top + frame.Bottom;
    int left = over.Left + (over.Width - width) / 2 - frame.Side;
    int top = over.Top + (over.Height - h) / 2 - frame.Top;
    // The upper bounds come before the lower ones, so a window larger than the area keeps its
    // top-left inside and overflows to the right and bottom.
    left = std::min(left, available.Left + available.Width - outerWidth);
    top = std::min(top, available.Top + available.Height - outerHeight);
    left = std::max(left, available.Left);
    top = std::max(top, available.Top);
    return {left + frame.Side, top + frame.Top, width, h};
}

}  // namespace app
