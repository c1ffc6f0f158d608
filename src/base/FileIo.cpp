#include "base/FileIo.h"

#include "base/Error.h"
#include "base/LargeMemory.h"
#include "base/RetryingIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
// The most handed to one write. The page cache takes pages as large as the write, and a
// large one costs far more to touch first than as many small ones where the machine gives
// its free memory back to a host: a megabyte at a time writes at a third of the speed.
constexpr std::size_t kWriteSlice = 256u << 10;
// Writes past the page cache go in blocks of this size, aligned to this.
constexpr std::size_t kDirectBlock = std::size_t { 4 } << 20;
constexpr std::size_t kDirectAlign = 4096;

void writeAll(int fd, const char* data, std::size_t left)
{
    while (left > 0) {
        const ssize_t done = ::write(fd, data, std::min(left, kWriteSlice));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            throw WriteError(done < 0 ? errno : EIO);
        data += done;
        left -= static_cast<std::size_t>(done);
    }
}

} // namespace

int openRegularFile(const std::string& path)
{
    // Not blocking, so that a FIFO is refused rather than waited on for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throwCannotOpen(path, errno);
    struct stat info { };
    const int err = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    if (err != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (err != 0)
            throwCannotOpen(path, err);
        throw Error("Cannot open file \"" + path + "\". Not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string readOpenFile(int fd, const std::string& path)
{
    struct stat info { };
    std::string content;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        content.reserve(static_cast<std::size_t>(info.st_size - (at > 0 ? at : 0)));
        adviseHugePages(content.data(), content.capacity());
    }
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = readRetrying(fd, chunk, sizeof chunk);
        if (got < 0) {
            const int err = errno;
            ::close(fd);
            throwCannotOpen(path, err);
        }
        if (got == 0)
            break;
        content.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

std::string readWholeFile(const std::string& path)
{
    return readOpenFile(openRegularFile(path), path);
}

bool fileExists(const std::string& path)
{
    struct stat info { };
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

WriteError::WriteError(int errnum)
    : Error("Stream write error")
    , errnum_(errnum)
{
}

OutputFile::OutputFile(const std::string& path)
{
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throwCannotCreate(path, errno);
    buffer_.reserve(kBufferSize);
}

OutputFile::OutputFile(int fd, bool direct)
    : fd_(fd)
{
    buffer_.reserve(kBufferSize);
#if defined(O_DIRECT)
    const int flags = direct ? ::fcntl(fd_, F_GETFL) : -1;
    if (flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_DIRECT) == 0) {
        block_.reset(static_cast<char*>(::operator new (kDirectBlock, std::align_val_t { kDirectAlign })));
        direct_ = true;
    }
#else
    (void)direct;
#endif
}

void OutputFile::FreeAligned::operator()(char* block) const
{
    ::operator delete (block, std::align_val_t { kDirectAlign });
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void OutputFile::write(std::string_view bytes)
{
    size_ += bytes.size();
    if (direct_) {
        while (!bytes.empty() && direct_) {
            const std::size_t taken = std::min(bytes.size(), kDirectBlock - filled_);
            std::memcpy(block_.get() + filled_, bytes.data(), taken);
            filled_ += taken;
            bytes.remove_prefix(taken);
            if (filled_ == kDirectBlock)
                writeDirect(kDirectBlock);
        }
        if (bytes.empty())
            return;
    }
    if (buffer_.size() + bytes.size() > kBufferSize)
        flushBuffer();
    if (bytes.size() >= kBufferSize)
        writeAll(fd_, bytes.data(), bytes.size());
    else
        buffer_.append(bytes);
}

void OutputFile::write(const void* data, std::size_t size)
{
    write(std::string_view(static_cast<const char*>(data), size));
}

void OutputFile::flushBuffer()
{
    writeAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
}

// Writes the first `size` bytes of the block, a whole number of aligned blocks; where the
// file system refuses that or writes less, the rest goes through the page cache.
void OutputFile::writeDirect(std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(fd_, block_.get() + done, size - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno != EINVAL)
            throw WriteError(errno);
        if (wrote <= 0 || static_cast<std::size_t>(wrote) % kDirectAlign != 0) {
            done += wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
            std::memmove(block_.get(), block_.get() + done, size - done);
            filled_ = size - done;
            return dropDirect();
        }
        done += static_cast<std::size_t>(wrote);
    }
    filled_ = 0;
}

void OutputFile::dropDirect()
{
#if defined(O_DIRECT)
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT);
#endif
    direct_ = false;
    writeAll(fd_, block_.get(), filled_);
    filled_ = 0;
    block_.reset();
}

void OutputFile::sync()
{
    if (direct_)
        dropDirect();
    flushBuffer();
    if (::fsync(fd_) != 0)
        throw WriteError(errno);
}

void OutputFile::close()
{
    if (direct_ && filled_ > 0) {
        // The last block padded to its whole size, then cut back.
        const std::size_t padded = (filled_ + kDirectAlign - 1) / kDirectAlign * kDirectAlign;
        std::memset(block_.get() + filled_, 0, padded - filled_);
        writeDirect(padded);
        if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0)
            throw WriteError(errno);
    }
    flushBuffer();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        throw WriteError(errno);
}

bool syncFolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace tarnwick
