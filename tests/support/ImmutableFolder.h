#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tarnwick::test {

/// Sets or clears a folder's immutable attribute (chattr +i): nothing in it can then be
/// created, deleted or renamed, not even by root. False when the file system or the
/// process's rights do not allow it.
inline bool setImmutable(const std::string& folder, bool on)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

/// A folder made immutable for as long as it lives.
class ImmutableFolder {
public:
    explicit ImmutableFolder(std::string folder)
        : folder_(std::move(folder))
        , done_(setImmutable(folder_, true))
    {
    }
    ~ImmutableFolder()
    {
        if (done_)
            setImmutable(folder_, false);
    }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

    bool done() const { return done_; }

private:
    std::string folder_;
    bool done_;
};

} // namespace tarnwick::test

#define TARNWICK_SKIP_UNLESS_IMMUTABLE(folder)                                                               \
    if (!(folder).done())                                                                                    \
    GTEST_SKIP() << "cannot make a folder immutable here (chattr +i needs CAP_LINUX_IMMUTABLE and ext4 or "  \
                    "a like file system)"
