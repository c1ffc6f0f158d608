#pragma once

#include <optional>
#include <string>
#include <vector>

// A folder that stands for the desktop trash, as the Desktop interface promises it: a file
// moved in lies in files/ under a name of its own, with its origin in info/<name>.origin;
// discarding takes both out again. Files reach it by a rename, as the home trash is reached.
class FakeTrash {
public:
    explicit FakeTrash(std::string folder);

    std::optional<std::string> moveIn(const std::string& path, const std::string& origin);
    void discard(const std::string& pathInTrash);

    std::string filesFolder() const { return folder_ + "/files"; }
    std::string infoFolder() const { return folder_ + "/info"; }
    /// Names in files/, sorted.
    std::vector<std::string> names() const;
    /// Where the file now at `name` came from, as recorded; empty when nothing is.
    std::string originOf(const std::string& name) const;

private:
    std::string folder_;
};
