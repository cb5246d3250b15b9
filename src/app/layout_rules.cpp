#include "app/layout_rules.h"

#include <cmath>

namespace app {

int RightAligned(int containerWidth, int controlWidth, int n) {
    return containerWidth - controlWidth - n;
}

std::array<Span, 3> LampPanels(int statusWidth) {
    const int w = static_cast<int>(std::lround(statusWidth / 3.0));
    const int ftpLeft = 2 * w - 4;
    return {Span{0, w}, Span{w - 2, w}, Span{ftpLeft, statusWidth - ftpLeft}};
}

ListHeights SplitLogAndDetails(int freeHeight) {
    const int log = static_cast<int>(std::lround(freeHeight * 85.0 / 185.0));
    return {log, freeHeight - log};
}

int SecondColumnWidth(int listWidth, int firstColumnWidth) {
    return listWidth - firstColumnWidth - 21;
}

}  // namespace app
