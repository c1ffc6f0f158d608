#include "chart/LogText.h"

#include "base/Error.h"
#include "base/FileIo.h"
#include "base/FileText.h"
#include "base/RetryingIo.h"

#include <cerrno>
#include <unistd.h>

namespace tarnwick {

namespace {

// UTF-16 code units to bytes, each unit below 256; the odd last byte of a cut-off write
// is no character and is dropped.
std::string narrowUtf16(std::string_view wide, bool bigEndian, const std::string& path)
{
    std::string text(wide.size() / 2, '\0');
    unsigned high = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(wide[2 * i]);
        const auto second = static_cast<unsigned char>(wide[2 * i + 1]);
        high |= bigEndian ? first : second;
        text[i] = static_cast<char>(bigEndian ? second : first);
    }
    if (high != 0)
        throw Error("Cannot open file \"" + path + "\". UTF-16 text with characters beyond 8 bits");
    return text;
}

} // namespace

FileText loadLogText(const std::string& path)
{
    const int fd = openRegularFile(path);
    unsigned char mark[3] = {};
    const ssize_t got = preadRetrying(fd, mark, sizeof mark, 0);
    if (got < 0) {
        const int err = errno;
        ::close(fd);
        throwCannotOpen(path, err);
    }
    if (got == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
        // Read past the mark rather than move a log of hundreds of megabytes down by three.
        ::lseek(fd, 3, SEEK_SET);
        return FileText::fromOpenFile(fd, path);
    }
    const bool little = got >= 2 && mark[0] == 0xFF && mark[1] == 0xFE;
    const bool big = got >= 2 && mark[0] == 0xFE && mark[1] == 0xFF;
    if (!little && !big)
        return FileText::fromOpenFile(fd, path);
    ::lseek(fd, 2, SEEK_SET);
    return FileText(narrowUtf16(FileText::fromOpenFile(fd, path).view(), big, path));
}

} // namespace tarnwick
