#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

/// The bytes of a file held for reading: the file mapped into memory (its pages shared
/// with the system's cache, so nothing is zeroed or copied), or a text of its own.
class FileText {
public:
    FileText() = default;
    explicit FileText(std::string text);
    ~FileText();
    FileText(FileText&& other) noexcept;
    FileText& operator=(FileText&& other) noexcept;
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;

    /// Maps what is left to read of `fd` (a regular file), which is closed afterwards;
    /// `path` names it in errors. An empty file, or one that cannot be mapped, is read.
    static FileText fromOpenFile(int fd, const std::string& path);

    std::string_view view() const { return map_ ? mapped_ : std::string_view(text_); }

    /// The text as a string of its own.
    std::string str() &&;

private:
    void unmap();

    std::string text_;
    void* map_ = nullptr;
    std::size_t mapSize_ = 0;
    std::string_view mapped_; ///< within the mapping: what was left to read
};

} // namespace tarnwick
