#include "base/InsertingFile.h"

#include "base/Error.h"
#include "base/FileIo.h"
#include "base/RetryingIo.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// All of `bytes` at `offset`; 0, else why not.
int writeWholeAt(int fd, std::string_view bytes, off_t offset)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote
            = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return wrote < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

} // namespace

InsertingFile::InsertingFile(const std::string& path, off_t at, std::string end)
    : path_(path)
    , fd_(openWorkingFile(path, O_RDWR))
    , at_(at)
    , written_(at)
    , end_(std::move(end))
{
    struct stat info { };
    int err = ::fstat(fd_, &info) == 0 ? 0 : errno;
    if (err == 0 && (at < 0 || at > info.st_size))
        err = EINVAL;
    if (err == 0) {
        before_.resize(static_cast<std::size_t>(info.st_size - at));
        std::size_t got = 0;
        while (got < before_.size()) {
            const ssize_t done = preadRetrying(
                fd_, before_.data() + got, before_.size() - got, at + static_cast<off_t>(got));
            if (done <= 0) {
                err = done < 0 ? errno : EIO;
                break;
            }
            got += static_cast<std::size_t>(done);
        }
    }
    if (err != 0) {
        ::close(fd_);
        throwCannotCreate(path_, err);
    }
    size_ = info.st_size;
    times_[0] = info.st_atim;
    times_[1] = info.st_mtim;
}

InsertingFile::~InsertingFile()
{
    if (fd_ >= 0)
        putBackAndClose();
}

void InsertingFile::write(std::string_view bytes)
{
    if (fd_ < 0)
        fail(EBADF);
    for (std::size_t done = 0; done < bytes.size();) {
        const std::string_view slice = bytes.substr(done, kWriteSlice);
        // The end first, past the slice, so that the file ends with it while the slice goes in.
        placeEnd(written_ + static_cast<off_t>(slice.size()));
        writeAt(slice, written_);
        written_ += static_cast<off_t>(slice.size());
        done += slice.size();
    }
}

void InsertingFile::commit()
{
    if (fd_ < 0)
        fail(EBADF);
    if (written_ == at_)
        placeEnd(at_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        try {
            fd_ = openWorkingFile(path_, O_WRONLY);
            putBackAndClose();
        } catch (const Error&) {
            // Not ours to put back any more.
        }
        throw WriteError(err);
    }
}

void InsertingFile::writeAt(std::string_view bytes, off_t offset)
{
    if (const int err = writeWholeAt(fd_, bytes, offset))
        fail(err);
}

void InsertingFile::placeEnd(off_t offset)
{
    writeAt(end_, offset);
    const off_t ends = offset + static_cast<off_t>(end_.size());
    // Shorter than it was: what lies past the end is the old file's.
    if (size_ > ends && ::ftruncate(fd_, ends) != 0)
        fail(errno);
    size_ = ends;
}

void InsertingFile::fail(int err)
{
    if (fd_ >= 0)
        putBackAndClose();
    throw WriteError(err);
}

void InsertingFile::putBackAndClose()
{
    // Rewriting bytes the file held takes no more room than they did.
    writeWholeAt(fd_, before_, at_);
    [[maybe_unused]] const int cut = ::ftruncate(fd_, at_ + static_cast<off_t>(before_.size()));
    ::futimens(fd_, times_);
    ::close(fd_);
    fd_ = -1;
}

} // namespace tarnwick
