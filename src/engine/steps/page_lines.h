#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// Calls onLine with each line of a saved or received page: the text ends at a byte 0x1A, a
// line ends at LF, and a last line without one counts when it holds anything. A line keeps
// its CR bytes (from CR LF or alone); every reader drops them.
template <class OnLine>
void ForEachPageLine(std::string_view bytes, OnLine&& onLine) {
    if (const std::size_t eof = bytes.find('\x1A'); eof != std::string_view::npos)
        bytes = bytes.substr(0, eof);
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        onLine(bytes.substr(start, end - start));
    }
    if (start < bytes.size())
        onLine(bytes.substr(start));
}

}  // namespace engine
