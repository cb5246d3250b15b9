#pragma once

#include <array>

namespace app {

// The left of a control right-aligned by n pixels in its container.
int RightAligned(int containerWidth, int controlWidth, int n);

struct Span {
    int Left;
    int Width;
};

// The "HTTP", "E-MAIL" and "FTP" lamp panels sharing a status panel's width in thirds.
std::array<Span, 3> LampPanels(int statusWidth);

struct ListHeights {
    int Log;
    int Details;
};
// The free height of a run page split 85 : 100 between the "Log:" and "Details:" lists.
ListHeights SplitLogAndDetails(int freeHeight);

// The width of a list's second column: what the first column and the scroll bar leave.
int SecondColumnWidth(int listWidth, int firstColumnWidth);

struct Box {
    int Left;
    int Top;
    int Width;
    int Height;
};
struct Frame {
    int Side;
    int Top;  // the title bar with its border
    int Bottom;
};
// A window of the given size centred on `over` and kept, frame and title bar included, inside
// the screen's free area: its height cut to what fits (never below minHeight), its place moved
// inside, the title bar first when the screen is too low even for that.
Box CentredOnScreen(const Box& over, int width, int height, int minHeight, const Box& available,
                    const Frame& frame);

}  // namespace app
