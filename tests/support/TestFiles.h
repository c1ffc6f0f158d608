#pragma once

#include <string>
#include <vector>

namespace tarnwick::test {

void writeFile(const std::string& path, const std::string& bytes);
/// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

/// `name` in the committed fixtures, tests/fixtures.
std::string fixture(const std::string& name);

/// Names in `folder` (and below) that a writer's temporary file would have: "<name>.tmp-XXXXXX".
std::vector<std::string> temporaryFilesIn(const std::string& folder);

} // namespace tarnwick::test
