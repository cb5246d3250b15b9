#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sitedb {

// The text cells of one Sites list row in a single buffer: the cell count, the end of each
// cell, then the texts. A rebuild makes one allocation per row instead of one string per
// cell, and a row moves and frees as one piece.
class RowCells {
  public:
    RowCells() = default;
    // `count` empty cells.
    explicit RowCells(std::size_t count);
    RowCells(std::initializer_list<std::string_view> cells);
    explicit RowCells(const std::vector<std::string_view>& cells);

    // Replaces every cell; the buffer is kept for reuse.
    void Assign(const std::vector<std::string_view>& cells);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::string_view operator[](std::size_t i) const;
    void Set(std::size_t i, std::string_view text);

    bool operator==(const RowCells& other) const;
    friend std::ostream& operator<<(std::ostream& out, const RowCells& cells);

  private:
    template <typename Range>
    void Fill(const Range& cells, std::size_t count);
    std::uint32_t End(std::size_t i) const;
    void SetEnd(std::size_t i, std::uint32_t end);
    std::size_t TextStart() const { return count_ * sizeof(std::uint32_t); }

    std::uint32_t count_ = 0;
    std::string buffer_;  // count_ cell ends (relative to the texts), then the texts
};

}  // namespace sitedb
