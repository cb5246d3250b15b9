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

}  // namespace app
