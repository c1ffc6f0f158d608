#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <time.h>

namespace tarnwick {

/// One of the program's own files (opened as openWorkingFile does) rewritten from `at` on:
/// the bytes written, then `end`. Between two slices of kWriteSlice the file is always what
/// it held before `at`, the bytes written so far and `end`, so that a run killed midway
/// leaves a file that still ends as its kind of file ends. A write that fails, a failed
/// close, and a file dropped before commit() put back the bytes that stood from `at` on,
/// its size and its modification time. Throws "Cannot create file "<path>". <reason>" on
/// opening and WriteError when the bytes cannot all be written. What stood from `at` on is
/// held while the file is open, so it should be short.
class InsertingFile {
public:
    InsertingFile(const std::string& path, off_t at, std::string end);
    ~InsertingFile();
    InsertingFile(const InsertingFile&) = delete;
    InsertingFile& operator=(const InsertingFile&) = delete;

    /// Puts `bytes` after those written before, `end` after them.
    void write(std::string_view bytes);
    /// Closes the file as written.
    void commit();

private:
    void writeAt(std::string_view bytes, off_t offset);
    /// `end` at `offset`, the file ending right after it.
    void placeEnd(off_t offset);
    void putBackAndClose();
    [[noreturn]] void fail(int err);

    std::string path_;
    int fd_;
    off_t at_;
    off_t written_; ///< where the next bytes go
    off_t size_ = 0; ///< the file's size as last written
    std::string end_;
    std::string before_; ///< what stood from `at` on
    timespec times_[2] {}; ///< the file's access and modification times as opened
};

} // namespace tarnwick
