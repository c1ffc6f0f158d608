#pragma once

// The command-line programs' way of reading their arguments.

#include "analysis/BatteryKind.h"
#include "base/Version.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// Walks a program's arguments one at a time; an option's value is the argument after it or,
/// where the option allows, what follows `NAME=`.
class ProgramArguments {
public:
    ProgramArguments(int argc, char** argv)
        : argc_(argc)
        , argv_(argv)
    {
    }

    /// Moves to the next argument; false once there is none.
    bool next() { return ++at_ < argc_; }
    std::string_view current() const { return argv_[at_]; }

    /// Whether the current argument asks for the usage (--help, -h) or the version, which it
    /// then prints on standard output.
    bool answersHelp(const char* program, std::string_view usage) const
    {
        const std::string_view arg = current();
        if (arg == "--help" || arg == "-h") {
            std::fwrite(usage.data(), 1, usage.size(), stdout);
            return true;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", program, kVersion);
            return true;
        }
        return false;
    }

    /// The value where the current argument is option `name`: `NAME VALUE`, or `NAME=VALUE`
    /// unless `spacedOnly`. A `NAME` that is the last argument has none.
    std::optional<std::string> value(std::string_view name, bool spacedOnly = false)
    {
        const std::string_view arg = current();
        if (arg == name && at_ + 1 < argc_)
            return std::string(argv_[++at_]);
        if (!spacedOnly && arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=')
            return std::string(arg.substr(name.size() + 1));
        return std::nullopt;
    }

    /// The arguments after the current one (after `--`, all of them logs); the walk ends.
    std::vector<std::string> rest()
    {
        std::vector<std::string> after(argv_ + at_ + 1, argv_ + argc_);
        at_ = argc_;
        return after;
    }

private:
    int argc_;
    char** argv_;
    int at_ = 0;
};

/// The kind `name` names; for another name, why not is printed on standard error after
/// `program`'s name.
inline std::optional<BatteryKind> batteryKindOption(const char* program, std::string_view name)
{
    const auto kind = batteryKindNamed(name);
    if (!kind)
        std::fprintf(stderr, "%s: unknown battery kind %.*s (%s)\n", program, static_cast<int>(name.size()),
            name.data(), kBatteryKindChoices);
    return kind;
}

} // namespace tarnwick
