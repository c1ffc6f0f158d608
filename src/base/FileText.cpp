#include "base/FileText.h"

#include "base/Error.h"
#include "base/FileIo.h"
#include "base/RetryingIo.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tarnwick {

FileText::FileText(std::string text)
    : text_(std::move(text))
{
}

FileText FileText::fromOpenFile(int fd, const std::string& path)
{
    struct stat info { };
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    // A file whose size says nothing (as in /proc) is read to its end instead.
    if (::fstat(fd, &info) != 0 || at < 0 || info.st_size <= at)
        return FileText(readOpenFile(fd, path));
    const auto size = static_cast<std::size_t>(info.st_size - at);
    // Left unfilled: zeroing tens of megabytes first would cost as much as reading them.
    // Read in stretches on several threads, so the copying and the page faults share out.
    FileText text;
    text.buffer_ = std::make_unique_for_overwrite<char[]>(size);
    constexpr std::size_t kStretch = std::size_t { 8 } << 20;
    const std::size_t stretches = (size + kStretch - 1) / kStretch;
    std::vector<std::size_t> read(stretches, 0);
    std::vector<int> errors(stretches, 0);
    const auto readStretch = [&](std::size_t i) {
        const std::size_t from = i * kStretch;
        const std::size_t length = std::min(kStretch, size - from);
        while (read[i] < length) {
            const ssize_t done = preadRetrying(fd, text.buffer_.get() + from + read[i], length - read[i],
                at + static_cast<off_t>(from + read[i]));
            if (done <= 0) {
                errors[i] = done < 0 ? errno : 0;
                return;
            }
            read[i] += static_cast<std::size_t>(done);
        }
    };
    {
        const std::size_t workers
            = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, stretches);
        const auto readShare = [&](std::size_t first) {
            for (std::size_t i = first; i < stretches; i += workers)
                readStretch(i);
        };
        std::vector<std::jthread> readers;
        for (std::size_t w = 1; w < workers; ++w)
            readers.emplace_back(readShare, w);
        readShare(0);
    }
    // What was read without a break from the start is the log; a file cut short since it
    // was measured ends where the first stretch came up short.
    std::size_t got = 0;
    for (std::size_t i = 0; i < stretches; ++i) {
        if (errors[i] != 0) {
            ::close(fd);
            throwCannotOpen(path, errors[i]);
        }
        got += read[i];
        if (read[i] < std::min(kStretch, size - i * kStretch))
            break;
    }
    if (got == size)
        ::lseek(fd, at + static_cast<off_t>(size), SEEK_SET);
    text.size_ = got;
    // A log still growing while it is read: the rest as well, as a plain read would.
    if (got == size) {
        std::string rest = readOpenFile(fd, path);
        if (!rest.empty()) {
            std::string whole(text.view());
            whole += rest;
            return FileText(std::move(whole));
        }
        return text;
    }
    ::close(fd);
    return text;
}

} // namespace tarnwick
