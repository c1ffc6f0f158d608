#pragma once

#include "commands/Desktop.h"

namespace tarnwick {

/// The desktop of a run without a window: the commands write the chart page and nothing
/// shows it. No dialog is ever answered.
class PageOnlyDesktop : public Desktop {
public:
    std::optional<std::string> chooseLogToOpen(const std::string&) override { return std::nullopt; }
    std::optional<std::string> chooseCopyName(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    bool confirm(const std::string&) override { return false; }
    void showError(const std::string&) override { }
    void setStatusLine(const std::string&) override { }
    void setViewMenuEnabled(bool) override { }
    void navigate(const std::string&, std::shared_ptr<const FastChart>) override { }
    void linesLeftOut(const std::vector<std::string>& lines) override { leftOut = lines; }
    std::optional<std::string> moveToTrash(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    void discardFromTrash(const std::string&) override { }

    /// The damaged lines the last chart left out.
    std::vector<std::string> leftOut;
};

} // namespace tarnwick
