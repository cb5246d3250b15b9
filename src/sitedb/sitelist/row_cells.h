#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sitedb {

// The text cells of one Sites list row in a single buffer: the end of each cell, then the
// texts. The buffer sits inside the row when it fits, as it does for the usual records, so a
// rebuild of a large list makes no allocation per row for its cells.
class RowCells {
  public:
    RowCells() = default;
    // `count` empty cells.
    explicit RowCells(std::size_t count);
    RowCells(std::initializer_list<std::string_view> cells);
    explicit RowCells(const std::vector<std::string_view>& cells);
    RowCells(const RowCells& other);
    RowCells(RowCells&& other) noexcept;
    RowCells& operator=(const RowCells& other);
    RowCells& operator=(RowCells&& other) noexcept;
    ~RowCells() = default;

    // Replaces every cell.
    void Assign(const std::vector<std::string_view>& cells);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::string_view operator[](std::size_t i) const;
    void Set(std::size_t i, std::string_view text);

    bool operator==(const RowCells& other) const;
    friend std::ostream& operator<<(std::ostream& out, const RowCells& cells);

  private:
    static constexpr std::size_t kInline = 168;

    template <typename Range>
    void Fill(const Range& cells, std::size_t count);
    // Room for `bytes`, the first `keep` of them kept.
    void Reserve(std::size_t bytes, std::size_t keep);
    char* Data() { return heap_ ? heap_.get() : inline_; }
    const char* Data() const { return heap_ ? heap_.get() : inline_; }
    std::uint32_t End(std::size_t i) const;
    void SetEnd(std::size_t i, std::uint32_t end);
    std::size_t TextStart() const { return count_ * sizeof(std::uint32_t); }

    std::uint32_t count_ = 0;
    std::uint32_t used_ = 0;  // bytes of the buffer in use
    std::uint32_t capacity_ = kInline;
    std::unique_ptr<char[]> heap_;  // the buffer when it does not fit inside
    char inline_[kInline];
};

}  // namespace sitedb
