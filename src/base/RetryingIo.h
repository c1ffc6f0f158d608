#pragma once

#include <cstddef>
#include <sys/types.h>

namespace tarnwick {

/// read(2), started again when a signal interrupted it before any byte came.
ssize_t readRetrying(int fd, void* buffer, std::size_t size);
/// pread(2), started again likewise.
ssize_t preadRetrying(int fd, void* buffer, std::size_t size, off_t offset);

} // namespace tarnwick
