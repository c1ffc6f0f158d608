#pragma once

#include "chart/FileIo.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

/// Writes a line list to `path`, every line followed by CR LF, so that `path` is always
/// either the earlier file of that name or the whole new one: the lines go to a temporary
/// file "<name>.tmp-XXXXXX" in the same folder, which commit() renames over `path`.
/// Throws "Cannot create file "<path>". <reason>" and "Stream write error"; on any failure,
/// and when dropped without commit(), the temporary is removed.
class LineListWriter {
public:
    explicit LineListWriter(const std::string& path);
    ~LineListWriter();
    LineListWriter(const LineListWriter&) = delete;
    LineListWriter& operator=(const LineListWriter&) = delete;

    /// Writes part of the current line.
    void write(std::string_view bytes) { file_->write(bytes); }
    /// Ends the current line with CR LF.
    void endLine() { file_->write("\r\n"); }
    /// Puts the written lines in place of the file at `path`.
    void commit();

private:
    std::string path_; ///< as the caller named it, for the messages
    std::string target_; ///< the file replaced: `path_`, a link followed
    std::string temporary_; ///< empty when writing straight into `target_`
    std::optional<OutputFile> file_;
};

} // namespace tarnwick
