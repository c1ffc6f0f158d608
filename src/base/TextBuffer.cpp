#include "base/TextBuffer.h"

#include "base/LargeMemory.h"

#include <algorithm>

namespace tarnwick {

void TextBuffer::reserve(std::size_t capacity)
{
    if (capacity <= capacity_)
        return;
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    adviseHugePages(data.get(), capacity);
    if (size_ != 0)
        std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

void TextBuffer::grow(std::size_t count)
{
    reserve(std::max(size_ + count, capacity_ * 2 + 64));
}

} // namespace tarnwick
