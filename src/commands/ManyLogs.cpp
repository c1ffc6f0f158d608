// Add, and many logs at once: read, merged and charted in one pass, leaving what the
// chain of one Open and Adds would leave.
#include "base/FileIo.h"
#include "base/ReplacingFile.h"
#include "chart/ChartError.h"
#include "chart/CreateHighChart.h"
#include "chart/ProgramPaths.h"
#include "commands/LogCommands.h"
#include "commands/MergedText.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

namespace tarnwick {

namespace {

namespace fs = std::filesystem;

bool isFile(const std::string& log, const std::string& other)
{
    std::error_code ec;
    if (fs::equivalent(log, other, ec))
        return true;
    const fs::path a = fs::weakly_canonical(log, ec);
    return !ec && a == fs::weakly_canonical(other, ec) && !ec;
}

std::size_t sizeOf(const std::string& path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<std::size_t>(size);
}

void writeMerged(const std::string& path, std::string_view text)
{
    ReplacingFile file(path);
    file.write(text);
    file.commit();
}

// Ends a chart build whose merged log could not be written.
struct MergedLogUnwritten { };

// What the pass did off the window's thread.
struct Pass {
    std::optional<MergedText> text;
    std::exception_ptr readFailure; ///< the log that could not be read; the rest unread
    std::exception_ptr writeFailure; ///< the merged log could not be written
    std::exception_ptr chartFailure; ///< the merged log could not be charted
    std::size_t failedLine = 0; ///< the line that stopped the chart, 0 for none
    BuiltChart chart;
};

class OnePass {
public:
    OnePass(const std::string& programFolder, RunState& state, Desktop& desktop,
        const std::vector<std::string>& logs, bool ontoChart, const ChartBuild& build)
        : programFolder_(programFolder)
        , state_(state)
        , desktop_(desktop)
        , logs_(logs)
        , ontoChart_(ontoChart)
        , build_(build)
        , merged_(mergedLogPath(programFolder))
        , base_(ontoChart ? state.CurrentLogFile : logs.front())
    {
    }

    void run()
    {
        // Open forgets the first reading before it starts.
        const FirstReading recorded = ontoChart_
            ? FirstReading { state_.FirstReadingDate, state_.FirstReadingTime }
            : FirstReading {};
        Pass pass;
        desktop_.runLoad([&](const LoadControl& control) { work(pass, recorded, control); });
        MergedText* text = pass.text ? &*pass.text : nullptr;

        if (!text || text->parts() < 2)
            return openOnly(pass.readFailure);
        if (pass.writeFailure) {
            // As the first Add that could not write the merged log.
            if (!ontoChart_)
                openChosenLog(programFolder_, state_, desktop_, logs_.front(), build_);
            desktop_.setStatusLine(addedText(1));
            std::rethrow_exception(pass.writeFailure);
        }
        if (pass.chartFailure)
            return stopAtPart(*text, pass);

        state_.CurrentLogFile = merged_;
        state_.FirstReadingDate = pass.chart.first.date;
        state_.FirstReadingTime = pass.chart.first.time;
        show(std::move(pass.chart.fast));
        desktop_.setStatusLine(addedText(text->parts() - 1));
        if (pass.readFailure)
            std::rethrow_exception(pass.readFailure);
    }

private:
    // The log of part `part` (the current log is part 0).
    const std::string& logOf(std::size_t part) const
    {
        return part == 0 ? base_ : logs_[part - 1 + (ontoChart_ ? 0 : 1)];
    }

    // The status line of the Add that merged part `part`.
    std::string addedText(std::size_t part) const
    {
        return (part == 1 ? base_ : merged_) + " + " + logOf(part);
    }

    void work(Pass& pass, const FirstReading& recorded, const LoadControl& control)
    {
        std::size_t bytes = 0;
        for (std::size_t part = 0; part <= logs_.size() - (ontoChart_ ? 0 : 1); ++part)
            bytes += sizeOf(logOf(part));
        MergedText& text = pass.text.emplace(bytes);
        const std::size_t parts = logs_.size() + (ontoChart_ ? 1 : 0);
        for (std::size_t part = 0; part < parts; ++part) {
            const std::string& log = logOf(part);
            if (part > 0 || !ontoChart_)
                control.report("Reading " + std::to_string(part + (ontoChart_ ? 0 : 1)) + " of "
                    + std::to_string(logs_.size()) + " logs...");
            // After an Add the merged log holds what has been merged so far.
            if (part >= 2 && isFile(log, merged_)) {
                text.appendItself();
                continue;
            }
            try {
                text.appendLog(log);
            } catch (const Error&) {
                pass.readFailure = std::current_exception();
                break;
            }
        }
        if (text.parts() < 2)
            return;

        // Written while the chart is built, and put in place only once both are whole. A
        // merged log that cannot be written stops the pass as it stops the first Add, before
        // any chart.
        std::optional<ReplacingFile> mergedFile;
        std::exception_ptr writeFault;
        std::jthread writer([&] {
            try {
                mergedFile.emplace(merged_);
                mergedFile->write(text.view());
            } catch (const Error&) {
                writeFault = std::current_exception();
            }
        });
        const auto written = [&] {
            if (writer.joinable())
                writer.join();
            return !writeFault;
        };
        ChartBuild build = build_;
        build.control = &control;
        build.beforeCommit = [&] {
            if (!written())
                throw MergedLogUnwritten();
        };
        try {
            pass.chart = CreateHighChartFromText(programFolder_, text.view(), recorded, build);
        } catch (const MergedLogUnwritten&) {
            pass.writeFailure = writeFault;
            return;
        } catch (const ChartError& error) {
            if (!written()) {
                pass.writeFailure = writeFault;
                return;
            }
            pass.chartFailure = std::current_exception();
            pass.failedLine = error.line();
            return;
        }
        try {
            mergedFile->commit();
        } catch (const Error&) {
            pass.writeFailure = std::current_exception();
        }
    }

    // Nothing was merged: the first log was opened as Open does, or the Add's logs could
    // not be read.
    void openOnly(const std::exception_ptr& failure)
    {
        if (!ontoChart_)
            openChosenLog(programFolder_, state_, desktop_, logs_.front(), build_);
        if (failure)
            std::rethrow_exception(failure);
    }

    // The chart stopped in part `part`: the chain's Adds up to the one before it went
    // through, then that Add wrote the merged log and could not chart it.
    void stopAtPart(const MergedText& text, Pass& pass)
    {
        std::size_t part = pass.failedLine == 0 ? 1 : text.partOfLine(pass.failedLine);
        if (part == 0 && !ontoChart_)
            return openOnly(pass.chartFailure);
        part = std::max<std::size_t>(part, 1);
        if (part == 1 && !ontoChart_) {
            openChosenLog(programFolder_, state_, desktop_, logs_.front(), build_);
        } else if (part >= 2) {
            BuiltChart chart;
            const FirstReading recorded = ontoChart_
                ? FirstReading { state_.FirstReadingDate, state_.FirstReadingTime }
                : FirstReading {};
            desktop_.runLoad([&](const LoadControl& control) {
                ChartBuild build = build_;
                build.control = &control;
                chart = CreateHighChartFromText(programFolder_, text.firstParts(part), recorded, build);
            });
            state_.CurrentLogFile = merged_;
            show(std::move(chart.fast));
        }
        desktop_.setStatusLine(addedText(part));
        writeMerged(merged_, text.firstParts(part + 1));
        state_.CurrentLogFile = merged_;
        try {
            std::rethrow_exception(pass.chartFailure);
        } catch (const ChartError& error) {
            state_.FirstReadingDate = error.first().date;
            state_.FirstReadingTime = error.first().time;
            throw;
        }
    }

    void show(std::shared_ptr<const FastChart> fast)
    {
        if (!ontoChart_)
            desktop_.setViewMenuEnabled(fileExists(logs_.front()));
        const std::string page = joinedChartPagePath(programFolder_);
        if (fileExists(page))
            desktop_.navigate(page, std::move(fast));
    }

    const std::string& programFolder_;
    RunState& state_;
    Desktop& desktop_;
    const std::vector<std::string>& logs_;
    const bool ontoChart_;
    const ChartBuild& build_;
    const std::string merged_;
    const std::string base_;
};

} // namespace

void addChosenLog(const std::string& programFolder, RunState& state, Desktop& desktop, const std::string& log,
    const ChartBuild& build)
{
    openAndAddLogs(programFolder, state, desktop, { log }, true, build);
}

void openAndAddLogs(const std::string& programFolder, RunState& state, Desktop& desktop,
    const std::vector<std::string>& logs, bool ontoChart, const ChartBuild& build)
{
    if (logs.empty())
        return;
    if (logs.size() == 1 && !ontoChart)
        return openChosenLog(programFolder, state, desktop, logs.front(), build);
    OnePass(programFolder, state, desktop, logs, ontoChart, build).run();
}

} // namespace tarnwick
