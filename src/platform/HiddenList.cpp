#include "platform/HiddenList.h"

#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// The list only as a plain file of ours with no other name: never through a link, never
// waiting on a FIFO, never into a file that is someone else's too.
int openList(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0)
        return -1;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()
        || info.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

void markHidden(const std::string& folder, const std::string& name)
{
    const std::string listPath = folder + (folder.ends_with('/') ? "" : "/") + ".hidden";
    struct stat info { };
    const bool exists = ::lstat(listPath.c_str(), &info) == 0;
    std::string content;
    if (exists) {
        const int in = openList(listPath, O_RDONLY);
        if (in < 0)
            return;
        char chunk[4096];
        for (ssize_t got; (got = ::read(in, chunk, sizeof chunk)) > 0;)
            content.append(chunk, static_cast<std::size_t>(got));
        ::close(in);
    }
    for (std::size_t at = 0; at < content.size();) {
        std::size_t end = content.find('\n', at);
        if (end == std::string::npos)
            end = content.size();
        std::string_view line(content.data() + at, end - at);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line == name)
            return;
        at = end + 1;
    }
    const int out = openList(listPath, O_WRONLY | O_APPEND | (exists ? 0 : O_CREAT | O_EXCL));
    if (out < 0)
        return;
    std::string added = !content.empty() && !content.ends_with('\n') ? "\n" : "";
    added += name + '\n';
    writeAll(out, added);
    ::close(out);
}

} // namespace tarnwick
