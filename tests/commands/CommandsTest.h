#pragma once

#include "ScriptedDesktop.h"
#include "chart/RunState.h"
#include "commands/LogCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// A scratch world: the program folder with its js folder, an "SD card" folder for logs,
// and a home trash ($HOME and $XDG_DATA_HOME point here) on the same volume.
class CommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tarnwick-commands-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        ::setenv("HOME", base_.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (base_ / "data").c_str(), 1);
        program_ = (base_ / "Tarnwick").string();
        fs::create_directories(fs::path(program_) / "js");
        card_ = base_ / "SD card";
        fs::create_directories(card_);
    }

    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(base_, ec);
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

    std::string page() const { return program_ + "/js/Battery-Volts.htm"; }
    std::string merged() const { return program_ + "/js/New.csv"; }
    fs::path trashFiles() const { return base_ / "data" / "Trash" / "files"; }

    // Names now in the home trash, sorted.
    std::vector<std::string> trashed() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(trashFiles(), ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path base_;
    std::string program_;
    fs::path card_;
    tarnwick::RunState state_;
    ScriptedDesktop desktop_;
};

constexpr const char* kLogA = "Date Time,Volts\r\n21/02/2020 14:05:30,12.64\r\n21/02/2020 14:06:30,12.63\r\n";
constexpr const char* kLogB = "Date Time,Volts\r\n22/02/2020 08:00:00,12.50\r\n";
