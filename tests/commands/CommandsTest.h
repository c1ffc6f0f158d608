#pragma once

#include "ScriptedDesktop.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "base/Error.h"
#include "commands/LogCommands.h"
#include "commands/RunState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using tarnwick::test::readFile;
using tarnwick::test::writeFile;

// A scratch world: the program folder with its js folder, an "SD card" folder for logs,
// and a folder that stands for the desktop trash, all on one volume.
class CommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(fs::path(program_) / "js");
        fs::create_directories(card_);
    }

    // Empties the world for the next case of a table (SetUp makes it again).
    void TearDown() override
    {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(base_, ec))
            fs::remove_all(entry.path(), ec);
    }

    // A fresh world for the next case of a table: empty folders, no run state, a new desktop.
    void freshWorld()
    {
        TearDown();
        SetUp();
        state_ = {};
        desktop_ = ScriptedDesktop(trash_);
    }

    // A log on the card.
    std::string log(const std::string& name, const std::string& content)
    {
        const fs::path path = card_ / name;
        writeFile(path, content);
        return path.string();
    }

    // Open and Add with the open dialog answered by `path`.
    void open(const std::string& path)
    {
        desktop_.openAnswers.push_back(path);
        tarnwick::openLog(program_, state_, desktop_);
    }
    void add(const std::string& path)
    {
        desktop_.openAnswers.push_back(path);
        tarnwick::addLog(program_, state_, desktop_);
    }

    // What the user sees of `command`: the error box of what it throws, then the errors it
    // reports itself; empty when nothing is shown.
    std::string shown(const std::function<void()>& command)
    {
        std::string text;
        try {
            command();
        } catch (const tarnwick::Error& error) {
            text = error.what();
        }
        for (const std::string& error : desktop_.errors)
            text += (text.empty() ? "" : "\n") + error;
        return text;
    }

    std::string page() const { return program_ + "/js/Battery-Volts.htm"; }
    std::string merged() const { return program_ + "/js/New.csv"; }
    fs::path trashFiles() const { return trash_.filesFolder(); }
    // Names now in the trash, sorted.
    std::vector<std::string> trashed() const { return trash_.names(); }

    tarnwick::test::TempFolder scratch_;
    fs::path base_ { scratch_.path() };
    std::string program_ { (base_ / "Tarnwick").string() };
    fs::path card_ { base_ / "SD card" };
    FakeTrash trash_ { (base_ / "trash").string() };
    tarnwick::RunState state_;
    ScriptedDesktop desktop_ { trash_ };
};

// "<what> file "<path>". <reason>", as the commands word a file they cannot use.
inline std::string cannot(const char* what, const std::string& path, const char* reason)
{
    return std::string(what) + " file \"" + path + "\". " + reason;
}

// `count` readings of one day, 27 bytes each.
inline std::string readings(int count)
{
    std::string text;
    char line[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(
            line, sizeof line, "23/02/2020 %02d:%02d:%02d,12.40\r\n", i / 3600, i / 60 % 60, i % 60);
        text += line;
    }
    return text;
}

// The points of a chart page's series: one "[Date.UTC(" each.
inline std::size_t points(const std::string& page)
{
    std::size_t count = 0;
    for (std::size_t at = page.find("[Date.UTC("); at != std::string::npos;
         at = page.find("[Date.UTC(", at + 1))
        ++count;
    return count;
}

constexpr const char* kLogA = "Date Time,Volts\r\n21/02/2020 14:05:30,12.64\r\n21/02/2020 14:06:30,12.63\r\n";
constexpr const char* kLogB = "Date Time,Volts\r\n22/02/2020 08:00:00,12.50\r\n";
