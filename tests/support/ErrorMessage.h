#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tarnwick::test {

/// The message of the tarnwick::Error that `action` throws; a text in angle brackets that
/// says so when it throws nothing or something else.
std::string errorMessage(const std::function<void()>& action);

/// The message of whatever exception `action` throws, or "no error"; for a child process.
std::string thrownMessage(const std::function<void()>& action);

} // namespace tarnwick::test

/// Expects `statement` to throw a tarnwick::Error whose message is exactly `text`.
#define EXPECT_ERROR_MESSAGE(statement, text)                                                                \
    EXPECT_EQ(::tarnwick::test::errorMessage([&] { statement; }), text) << #statement
