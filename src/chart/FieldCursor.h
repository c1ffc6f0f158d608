#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnwick {

/// The characters a text is split at.
class SeparatorSet {
public:
    explicit constexpr SeparatorSet(std::string_view separators)
    {
        for (char c : separators)
            separator_[static_cast<unsigned char>(c)] = true;
    }
    constexpr bool contains(char c) const { return separator_[static_cast<unsigned char>(c)]; }

private:
    std::array<bool, 256> separator_ {};
};

/// Walks the fields of a text split at a set of separators. A quotation mark (' or ")
/// opens a stretch up to the next mark of its kind (or the end) in which separators are
/// ordinary; the marks stay in the field. Empty fields are dropped, nothing is trimmed.
class FieldCursor {
public:
    FieldCursor(std::string_view text, const SeparatorSet& separators)
        : text_(text)
        , separators_(separators)
    {
    }

    /// The next non-empty field; false when there is none left.
    bool next(std::string_view& field);

private:
    std::string_view text_;
    const SeparatorSet& separators_;
    std::size_t pos_ = 0;
};

/// Every field of `text` split at `separators`.
std::vector<std::string_view> splitFields(std::string_view text, std::string_view separators);

} // namespace tarnwick
