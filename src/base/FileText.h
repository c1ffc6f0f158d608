#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tarnwick {

/// The bytes of a file held for reading, read once into a buffer of their own that is not
/// filled with anything first. Not a mapping: a card pulled out, or a log cut short by
/// another program while it is read, must give an error, never a bus error.
class FileText {
public:
    FileText() = default;
    explicit FileText(std::string text);

    /// Reads what is left to read of `fd` (a regular file), which is closed afterwards;
    /// `path` names it in errors ("Cannot open file").
    static FileText fromOpenFile(int fd, const std::string& path);

    std::string_view view() const
    {
        return buffer_ ? std::string_view(buffer_.get(), size_) : std::string_view(text_);
    }

private:
    std::string text_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
};

} // namespace tarnwick
