#include "base/RetryingIo.h"

#include <cerrno>
#include <unistd.h>

namespace tarnwick {

ssize_t readRetrying(int fd, void* buffer, std::size_t size)
{
    ssize_t got;
    do
        got = ::read(fd, buffer, size);
    while (got < 0 && errno == EINTR);
    return got;
}

ssize_t preadRetrying(int fd, void* buffer, std::size_t size, off_t offset)
{
    ssize_t got;
    do
        got = ::pread(fd, buffer, size, offset);
    while (got < 0 && errno == EINTR);
    return got;
}

} // namespace tarnwick
