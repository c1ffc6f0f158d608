#include "commands/FileCopy.h"

#include "chart/Error.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// Closes on every way out.
class Fd {
public:
    explicit Fd(int fd)
        : fd_(fd)
    {
    }
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    /// Closes now; the errno of a failed close, else 0.
    int close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// The errno of the first failing read or write, or 0 once everything is copied.
int copyContent(int from, int to)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return put < 0 ? errno : EIO;
            done += put;
        }
    }
}

// The permission bits a new copy gets (the umask still applies), as cp gives them.
mode_t copyMode(int from)
{
    struct stat info { };
    return ::fstat(from, &info) == 0 ? (info.st_mode & 0777) : 0666;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool copyToNewFile(const std::string& from, const std::string& to)
{
    Fd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        return false;
    Fd target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, copyMode(source.get())));
    if (target.get() < 0)
        return false;
    if (copyContent(source.get(), target.get()) != 0 || target.close() != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

void replaceWithCopy(const std::string& from, const std::string& to)
{
    std::error_code ec;
    if (std::filesystem::equivalent(from, to, ec))
        return;
    // A link to a file is replaced where it points, as writing through it would.
    std::string target = to;
    if (std::filesystem::is_symlink(to, ec)) {
        if (const auto resolved = std::filesystem::canonical(to, ec); !ec)
            target = resolved.string();
    }

    Fd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        throwCannotOpen(from, errno);
    struct stat sourceInfo { };
    if (::fstat(source.get(), &sourceInfo) == 0 && S_ISDIR(sourceInfo.st_mode))
        throwCannotOpen(from, EISDIR);

    const std::string folder = folderOf(target);
    const std::string stem = folder + "/." + target.substr(target.rfind('/') + 1) + ".";
    std::random_device seed;
    std::mt19937 random(seed());
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = stem + std::to_string(random() % 1000000) + ".part";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, copyMode(source.get()));
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throwCannotCreate(to, errno);

    Fd copy(fd);
    int err = copyContent(source.get(), copy.get());
    if (err == 0 && ::fsync(copy.get()) != 0)
        err = errno;
    if (const int closeErr = copy.close(); err == 0)
        err = closeErr;
    if (err == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temporary.c_str());
        throwCannotCreate(to, err);
    }
}

} // namespace tarnwick
