#include "base/FileText.h"

#include "base/FileIo.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarnwick {

FileText::FileText(std::string text)
    : text_(std::move(text))
{
}

FileText::~FileText()
{
    unmap();
}

FileText::FileText(FileText&& other) noexcept
    : text_(std::move(other.text_))
    , map_(std::exchange(other.map_, nullptr))
    , mapSize_(std::exchange(other.mapSize_, 0))
    , mapped_(std::exchange(other.mapped_, {}))
{
}

FileText& FileText::operator=(FileText&& other) noexcept
{
    if (this != &other) {
        unmap();
        text_ = std::move(other.text_);
        map_ = std::exchange(other.map_, nullptr);
        mapSize_ = std::exchange(other.mapSize_, 0);
        mapped_ = std::exchange(other.mapped_, {});
    }
    return *this;
}

void FileText::unmap()
{
    if (map_)
        ::munmap(map_, mapSize_);
    map_ = nullptr;
}

FileText FileText::fromOpenFile(int fd, const std::string& path)
{
    struct stat info { };
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    // A file whose size says nothing (as in /proc) is read to its end instead.
    if (::fstat(fd, &info) != 0 || at < 0 || info.st_size <= at)
        return FileText(readOpenFile(fd, path));
    const auto size = static_cast<std::size_t>(info.st_size);
    // Private and read-only: the pages are the cache's own, faulted in by the threads that
    // convert them rather than all at once here.
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED)
        return FileText(readOpenFile(fd, path));
    ::close(fd);
    FileText text;
    text.map_ = map;
    text.mapSize_ = size;
    text.mapped_ = std::string_view(static_cast<const char*>(map) + at, size - static_cast<std::size_t>(at));
    return text;
}

std::string FileText::str() &&
{
    if (!map_)
        return std::move(text_);
    std::string text(mapped_);
    unmap();
    return text;
}

} // namespace tarnwick
