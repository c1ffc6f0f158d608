#include "base/AppendingFile.h"

#include "base/Error.h"
#include "base/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

AppendingFile::AppendingFile(const std::string& path)
    : path_(path)
    , fd_(openWorkingFile(path, O_WRONLY | O_APPEND))
{
    struct stat info { };
    if (::fstat(fd_, &info) != 0) {
        const int err = errno;
        ::close(fd_);
        throwCannotCreate(path_, err);
    }
    startedAt_ = info.st_size;
    times_[0] = info.st_atim;
    times_[1] = info.st_mtim;
}

AppendingFile::~AppendingFile()
{
    if (fd_ >= 0)
        cutBackAndClose();
}

void AppendingFile::write(std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd_, bytes.data() + done, std::min(bytes.size() - done, kWriteSlice));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            const int err = wrote < 0 ? errno : ENOSPC;
            cutBackAndClose();
            throw WriteError(err);
        }
        done += static_cast<std::size_t>(wrote);
    }
}

void AppendingFile::finish()
{
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        try {
            cutFileBack(path_, startedAt_);
        } catch (const Error&) {
            // Not ours to cut any more.
        }
        throw WriteError(err);
    }
}

void AppendingFile::cutBackAndClose()
{
    // A part of the bytes added would leave a file that no whole append writes.
    [[maybe_unused]] const int cut = ::ftruncate(fd_, startedAt_);
    ::futimens(fd_, times_);
    ::close(fd_);
    fd_ = -1;
}

void cutFileBack(const std::string& path, off_t size)
{
    const int fd = openWorkingFile(path, O_WRONLY);
    [[maybe_unused]] const int cut = ::ftruncate(fd, size);
    ::close(fd);
}

} // namespace tarnwick
