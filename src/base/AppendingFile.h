#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <time.h>

namespace tarnwick {

/// Bytes added to the end of one of the program's own files, which must already stand at
/// `path` (opened as openWorkingFile does), so that the file ends either where it did or
/// after all of them: a write that fails, a failed close, and a file dropped before
/// finish(), cut it back to where it ended (the first and the last also to its modification
/// time, which tells a file from one that changed). Throws "Cannot create file "<path>". <reason>"
/// on opening and WriteError when the bytes cannot all be written.
class AppendingFile {
public:
    explicit AppendingFile(const std::string& path);
    ~AppendingFile();
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;

    /// Where the file ended when it was opened.
    off_t startedAt() const { return startedAt_; }
    /// Adds `bytes` at the end, in slices of kWriteSlice.
    void write(std::string_view bytes);
    /// Closes the file with what was added kept.
    void finish();

private:
    void cutBackAndClose();

    std::string path_;
    int fd_;
    off_t startedAt_ = 0;
    timespec times_[2] {}; ///< the file's access and modification times as opened
};

/// Cuts the file at `path` back to `size`, opened as openWorkingFile does; throws "Cannot
/// create file" when it cannot be opened.
void cutFileBack(const std::string& path, off_t size);

} // namespace tarnwick
