#pragma once

#include "base/Error.h"

#include <functional>
#include <string>
#include <utility>

namespace tarnwick {

/// A failure the user may answer with a second choice beside OK: `choice` is its button's
/// text, `accept` carries it out. OK leaves things as any other error does.
class ErrorWithChoice : public Error {
public:
    ErrorWithChoice(const std::string& message, std::string choice, std::function<void()> accept)
        : Error(message)
        , choice_(std::move(choice))
        , accept_(std::move(accept))
    {
    }

    const std::string& choice() const { return choice_; }
    const std::function<void()>& accept() const { return accept_; }

private:
    std::string choice_;
    std::function<void()> accept_;
};

} // namespace tarnwick
