#include "sitedb/sitelist/row_cells.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace sitedb {

template <typename Range>
void RowCells::Fill(const Range& cells, std::size_t count) {
    count_ = static_cast<std::uint32_t>(count);
    std::size_t text = 0;
    for (const std::string_view cell : cells)
        text += cell.size();
    buffer_.resize(TextStart() + text);
    char* out = buffer_.data() + TextStart();
    std::uint32_t end = 0;
    std::size_t i = 0;
    for (const std::string_view cell : cells) {
        if (!cell.empty())
            std::memcpy(out + end, cell.data(), cell.size());
        end += static_cast<std::uint32_t>(cell.size());
        SetEnd(i++, end);
    }
}

RowCells::RowCells(std::size_t count) : count_(static_cast<std::uint32_t>(count)) {
    buffer_.assign(TextStart(), '\0');
}

RowCells::RowCells(std::initializer_list<std::string_view> cells) {
    Fill(cells, cells.size());
}

RowCells::RowCells(const std::vector<std::string_view>& cells) {
    Fill(cells, cells.size());
}

void RowCells::Assign(const std::vector<std::string_view>& cells) {
    Fill(cells, cells.size());
}

std::uint32_t RowCells::End(std::size_t i) const {
    std::uint32_t end;
    std::memcpy(&end, buffer_.data() + i * sizeof end, sizeof end);
    return end;
}

void RowCells::SetEnd(std::size_t i, std::uint32_t end) {
    std::memcpy(buffer_.data() + i * sizeof end, &end, sizeof end);
}

std::string_view RowCells::operator[](std::size_t i) const {
    const std::uint32_t start = i == 0 ? 0 : End(i - 1);
    return std::string_view(buffer_).substr(TextStart() + start, End(i) - start);
}

void RowCells::Set(std::size_t i, std::string_view text) {
    if (i >= count_)
        throw std::out_of_range("RowCells::Set");
    const std::uint32_t start = i == 0 ? 0 : End(i - 1);
    const std::uint32_t oldSize = End(i) - start;
    // A text from this buffer is copied first: the replace may move it.
    std::string copy;
    const std::less_equal<const char*> notAfter;
    if (!text.empty() && notAfter(buffer_.data(), text.data()) &&
        notAfter(text.data(), buffer_.data() + buffer_.size())) {
        copy = text;
        text = copy;
    }
    buffer_.replace(TextStart() + start, oldSize, text);
    const auto grown = static_cast<std::uint32_t>(text.size()) - oldSize;  // wraps when smaller
    for (std::size_t j = i; j < count_; ++j)
        SetEnd(j, End(j) + grown);
}

bool RowCells::operator==(const RowCells& other) const {
    return count_ == other.count_ && buffer_ == other.buffer_;
}

std::ostream& operator<<(std::ostream& out, const RowCells& cells) {
    out << '{';
    for (std::size_t i = 0; i < cells.size(); ++i)
        out << (i ? ", \"" : "\"") << cells[i] << '"';
    return out << '}';
}

}  // namespace sitedb
