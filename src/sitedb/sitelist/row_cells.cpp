#include "sitedb/sitelist/row_cells.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace sitedb {

RowCells::RowCells(std::size_t count) {
    Reserve(count * sizeof(std::uint32_t), 0);
    count_ = static_cast<std::uint32_t>(count);
    used_ = static_cast<std::uint32_t>(TextStart());
    if (used_ != 0)
        std::memset(Data(), 0, used_);
}

RowCells::RowCells(std::initializer_list<std::string_view> cells) {
    Fill(cells, cells.size());
}

RowCells::RowCells(const std::vector<std::string_view>& cells) {
    Fill(cells, cells.size());
}

RowCells::RowCells(const RowCells& other) {
    *this = other;
}

RowCells::RowCells(RowCells&& other) noexcept {
    *this = std::move(other);
}

RowCells& RowCells::operator=(const RowCells& other) {
    if (this != &other) {
        Reserve(other.used_, 0);
        if (other.used_ != 0)
            std::memcpy(Data(), other.Data(), other.used_);
        count_ = other.count_;
        used_ = other.used_;
    }
    return *this;
}

RowCells& RowCells::operator=(RowCells&& other) noexcept {
    if (this == &other)
        return *this;
    if (other.heap_) {
        heap_ = std::move(other.heap_);
        capacity_ = other.capacity_;
    } else {
        heap_.reset();
        capacity_ = kInline;
        if (other.used_ != 0)
            std::memcpy(inline_, other.inline_, other.used_);
    }
    count_ = other.count_;
    used_ = other.used_;
    other.count_ = 0;
    other.used_ = 0;
    other.capacity_ = kInline;
    return *this;
}

void RowCells::Reserve(std::size_t bytes, std::size_t keep) {
    if (bytes <= capacity_)
        return;
    if (bytes > UINT32_MAX)
        throw std::length_error("RowCells");
    const std::size_t capacity = std::max(bytes, std::size_t{capacity_} * 2);
    auto grown = std::make_unique<char[]>(capacity);
    if (keep != 0)
        std::memcpy(grown.get(), Data(), keep);
    heap_ = std::move(grown);
    capacity_ = static_cast<std::uint32_t>(std::min<std::size_t>(capacity, UINT32_MAX));
}

template <typename Range>
void RowCells::Fill(const Range& cells, std::size_t count) {
    std::size_t text = 0;
    for (const std::string_view cell : cells)
        text += cell.size();
    const std::size_t start = count * sizeof(std::uint32_t);
    Reserve(start + text, 0);
    count_ = static_cast<std::uint32_t>(count);
    used_ = static_cast<std::uint32_t>(start + text);
    char* out = Data() + start;
    std::uint32_t end = 0;
    std::size_t i = 0;
    for (const std::string_view cell : cells) {
        if (!cell.empty())
            std::memcpy(out + end, cell.data(), cell.size());
        end += static_cast<std::uint32_t>(cell.size());
        SetEnd(i++, end);
    }
}

void RowCells::Assign(const std::vector<std::string_view>& cells) {
    Fill(cells, cells.size());
}

std::uint32_t RowCells::End(std::size_t i) const {
    std::uint32_t end;
    std::memcpy(&end, Data() + i * sizeof end, sizeof end);
    return end;
}

void RowCells::SetEnd(std::size_t i, std::uint32_t end) {
    std::memcpy(Data() + i * sizeof end, &end, sizeof end);
}

std::string_view RowCells::operator[](std::size_t i) const {
    const std::uint32_t start = i == 0 ? 0 : End(i - 1);
    return std::string_view(Data() + TextStart() + start, End(i) - start);
}

void RowCells::Set(std::size_t i, std::string_view text) {
    if (i >= count_)
        throw std::out_of_range("RowCells::Set");
    const std::size_t start = TextStart() + (i == 0 ? 0 : End(i - 1));
    const std::size_t oldSize = TextStart() + End(i) - start;
    // A text from this buffer is copied first: the buffer may move or shift under it.
    std::string copy;
    const char* data = Data();
    if (!text.empty() && std::less_equal<const char*>()(data, text.data()) &&
        std::less<const char*>()(text.data(), data + used_)) {
        copy = text;
        text = copy;
    }
    const std::size_t used = used_ - oldSize + text.size();
    Reserve(used, used_);
    char* buffer = Data();
    std::memmove(buffer + start + text.size(), buffer + start + oldSize, used_ - start - oldSize);
    if (!text.empty())
        std::memcpy(buffer + start, text.data(), text.size());
    used_ = static_cast<std::uint32_t>(used);
    const auto grown = static_cast<std::uint32_t>(text.size() - oldSize);  // wraps when smaller
    for (std::size_t j = i; j < count_; ++j)
        SetEnd(j, End(j) + grown);
}

bool RowCells::operator==(const RowCells& other) const {
    return count_ == other.count_ && used_ == other.used_ &&
           std::memcmp(Data(), other.Data(), used_) == 0;
}

std::ostream& operator<<(std::ostream& out, const RowCells& cells) {
    out << '{';
    for (std::size_t i = 0; i < cells.size(); ++i)
        out << (i ? ", \"" : "\"") << cells[i] << '"';
    return out << '}';
}

}  // namespace sitedb
