#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sitedb {

// A site record's text in 16 bytes: short texts lie inside it, longer ones in one heap block of
// their exact size. A table of many sites with many texts each keeps its size this way.
// Always NUL-terminated.
class FieldText {
  public:
    FieldText() noexcept;
    FieldText(std::string_view text);
    FieldText(const char* text) : FieldText(std::string_view(text)) {}
    FieldText(const std::string& text) : FieldText(std::string_view(text)) {}
    FieldText(const FieldText& other) : FieldText(other.view()) {}
    FieldText(FieldText&& other) noexcept;
    ~FieldText();

    FieldText& operator=(const FieldText& other);
    FieldText& operator=(FieldText&& other) noexcept;
    FieldText& operator=(std::string_view text);
    FieldText& operator=(const char* text) { return *this = std::string_view(text); }
    FieldText& operator=(const std::string& text) { return *this = std::string_view(text); }

    void clear() noexcept { Release(); }

    const char* data() const noexcept;
    const char* c_str() const noexcept { return data(); }
    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    std::string_view view() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }

    friend bool operator==(const FieldText& a, const FieldText& b) noexcept {
        return a.view() == b.view();
    }
    friend bool operator==(const FieldText& a, std::string_view b) noexcept {
        return a.view() == b;
    }
    friend bool operator==(const FieldText& a, const char* b) noexcept {
        return a.view() == std::string_view(b);
    }
    friend bool operator==(const FieldText& a, const std::string& b) noexcept {
        return a.view() == std::string_view(b);
    }

  private:
    // Bytes 0-14 hold an inline text and its NUL; byte 15 its size, or kOnHeap when bytes 0-7
    // hold the block's address and bytes 8-11 its size.
    static constexpr unsigned char kOnHeap = 0xFF;
    static constexpr std::size_t kInline = 14;

    bool OnHeap() const noexcept { return raw_[15] == kOnHeap; }
    char* HeapBlock() const noexcept;
    void Set(std::string_view text);
    void Release() noexcept;

    alignas(8) unsigned char raw_[16];
};

static_assert(sizeof(FieldText) == 16);

}  // namespace sitedb
