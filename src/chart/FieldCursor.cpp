#include "chart/FieldCursor.h"

namespace tarnwick {

bool FieldCursor::next(std::string_view& field)
{
    const std::size_t size = text_.size();
    while (pos_ < size && separators_.contains(text_[pos_]))
        ++pos_;
    if (pos_ == size)
        return false;
    const std::size_t start = pos_;
    while (pos_ < size) {
        const char c = text_[pos_];
        if (c == '"' || c == '\'') {
            const std::size_t close = text_.find(c, pos_ + 1);
            pos_ = close == std::string_view::npos ? size : close + 1;
        } else if (separators_.contains(c)) {
            break;
        } else {
            ++pos_;
        }
    }
    field = text_.substr(start, pos_ - start);
    return true;
}

std::vector<std::string_view> splitFields(std::string_view text, std::string_view separators)
{
    const SeparatorSet set(separators);
    FieldCursor cursor(text, set);
    std::vector<std::string_view> fields;
    std::string_view field;
    while (cursor.next(field))
        fields.push_back(field);
    return fields;
}

} // namespace tarnwick
