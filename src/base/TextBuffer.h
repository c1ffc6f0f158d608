#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace tarnwick {

/// A growing text written in place. Unlike std::string it never fills what it reserves,
/// so reserving generously costs no memory until the bytes are written.
class TextBuffer {
public:
    void reserve(std::size_t capacity);

    /// Room for `count` more bytes, to be written by the caller right away.
    char* extend(std::size_t count)
    {
        if (capacity_ - size_ < count)
            grow(count);
        char* out = data_.get() + size_;
        size_ += count;
        return out;
    }

    /// Takes back the last `count` bytes, written or not.
    void shrink(std::size_t count) { size_ -= count; }
    /// Empties the text, keeping its room.
    void clear() { size_ = 0; }

    void append(std::string_view text) { std::memcpy(extend(text.size()), text.data(), text.size()); }

    std::string_view view() const { return { data_.get(), size_ }; }
    std::size_t size() const { return size_; }

private:
    void grow(std::size_t count);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace tarnwick
