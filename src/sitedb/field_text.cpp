/*
 * Keeps a FieldText's 16 bytes. A text of at most 14 bytes is copied into raw_ with its NUL, and
 * byte 15 holds its size. A longer text goes into a heap block, whose address and size sit in the
 * first bytes and byte 15 is kOnHeap. A move copies the bytes and zeroes the source, so only one
 * object owns a block.
 */
#include "sitedb/field_text.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace sitedb {

FieldText::FieldText() noexcept {
    std::memset(raw_, 0, sizeof raw_);
}

FieldText::FieldText(std::string_view text) {
    std::memset(raw_, 0, sizeof raw_);
    Set(text);
}

// The zeroed source is an empty inline text, so its destructor does not free the block this one
// now owns.
FieldText::FieldText(FieldText&& other) noexcept {
    std::memcpy(raw_, other.raw_, sizeof raw_);
    std::memset(other.raw_, 0, sizeof other.raw_);
}

FieldText::~FieldText() {
    Release();
}

FieldText& FieldText::operator=(const FieldText& other) {
    if (this != &other)
        *this = other.view();
    return *this;
}

FieldText& FieldText::operator=(FieldText&& other) noexcept {
    if (this != &other) {
        Release();
        std::memcpy(raw_, other.raw_, sizeof raw_);
        std::memset(other.raw_, 0, sizeof other.raw_);
    }
    return *this;
}

FieldText& FieldText::operator=(std::string_view text) {
    // The text may lie inside this one: make the new value before letting go of the old.
    FieldText made(text);
    return *this = std::move(made);
}

const char* FieldText::data() const noexcept {
    return OnHeap() ? HeapBlock() : reinterpret_cast<const char*>(raw_);
}

// Inline, byte 15 is the size itself, 0 to 14; "abc" gives 3.
std::size_t FieldText::size() const noexcept {
    if (!OnHeap())
        return raw_[15];
    std::uint32_t size = 0;
    std::memcpy(&size, raw_ + 8, sizeof size);
    return size;
}

// The address is copied out of the byte array rather than read through a cast pointer.
char* FieldText::HeapBlock() const noexcept {
    char* block = nullptr;
    std::memcpy(&block, raw_, sizeof block);
    return block;
}

void FieldText::Set(std::string_view text) {
    if (text.size() <= kInline) {
        // An empty view may point nowhere, and no copy is made from no address.
        if (!text.empty())
            std::memcpy(raw_, text.data(), text.size());
        // A 14-byte text puts its NUL at byte 14, just below the size byte.
        raw_[text.size()] = 0;
        raw_[15] = static_cast<unsigned char>(text.size());
        return;
    }
    // A heap size is kept in four bytes, so anything longer cannot be stored.
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("text too long for a site field");
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = 0;
    const auto size = static_cast<std::uint32_t>(text.size());
    std::memcpy(raw_, &block, sizeof block);
    std::memcpy(raw_ + 8, &size, sizeof size);
    raw_[15] = kOnHeap;
}

// Zeroing also sets byte 15 to 0, which reads as an empty inline text; clear() relies on this.
void FieldText::Release() noexcept {
    if (OnHeap())
        delete[] HeapBlock();
    std::memset(raw_, 0, sizeof raw_);
}

}  // namespace sitedb
