#pragma once

#include <QString>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

/// What the chart page and the browser view say to each other. The chart script publishes
/// attributes on the page's root element (their names match web/src/pageProtocol.js); the
/// view's watcher, generated from these names, turns them into messages for the view.
namespace tarnwick::pageProtocol {

/// The chart's state: one of the two states below.
inline constexpr std::string_view kChartAttribute = "data-chart";
/// The readout of the readings in view.
inline constexpr std::string_view kReadoutAttribute = "data-readout";
/// The view's span, `min max` in ms.
inline constexpr std::string_view kViewAttribute = "data-view";

inline constexpr std::string_view kDrawnState = "drawn";
inline constexpr std::string_view kErrorState = "error";

/// The messages the view understands.
enum class Message {
    Drawn, ///< the chart is drawn, and four frames later: the viewport's width, height and pixel ratio
    Error, ///< the chart cannot be drawn
    Readout, ///< the readout changed: its text
    Frames, ///< the frames asked for have passed: the request's number, then the viewport
    View, ///< the view drew a new span: its min and max in ms
};

struct MessageWord {
    Message message;
    std::string_view word;
};

/// The word of each message in the watcher's console lines.
inline constexpr MessageWord kMessageWords[] = {
    { Message::Drawn, "drawn" },
    { Message::Error, "error" },
    { Message::Readout, "readout" },
    { Message::Frames, "frames" },
    { Message::View, "view" },
};

/// A text attribute the watcher passes on, whenever it changes, as a message of its own.
struct ForwardedAttribute {
    std::string_view attribute;
    Message message;
};

inline constexpr ForwardedAttribute kForwardedAttributes[] = {
    { kReadoutAttribute, Message::Readout },
    { kViewAttribute, Message::View },
};

/// The page address' query item that carries the navigation's number.
inline constexpr std::string_view kGenerationItem = "view";
/// The watcher's function the view calls to have frames counted.
inline constexpr std::string_view kFramesFunction = "tarnwickFrames";

/// The watcher's function that ties the document shown to another navigation's number, for a
/// chart drawn in place of the one shown.
inline constexpr std::string_view kGenerationFunction = "tarnwickGeneration";

/// The page's function, in its main world, that returns the chart last drawn (its API).
inline constexpr std::string_view kChartFunction = "tarnwickChart";
/// The page's function, in its main world, that draws another columns file in place of the
/// chart drawn from one: (name, from), see web/src/pageProtocol.js; false where it cannot.
inline constexpr std::string_view kRedrawFunction = "tarnwickRedraw";

/// The page's global, in its main world, that the view sets true before the page's scripts run:
/// the chart then fills the view at any size instead of keeping the page file's layout.
inline constexpr std::string_view kFitFlag = "tarnwickFitView";

/// The kinds of event marks the chart draws; a mark names its kind by its place here.
inline constexpr std::string_view kEventKinds[]
    = { "crank", "flat", "low", "charge", "gap", "failed-start", "overvoltage", "glitch" };

/// One event to mark on the chart: its kind (one of kEventKinds) and its span in ms.
struct EventMark {
    std::string_view kind;
    double start;
    double end;
};

/// A name of the protocol as Qt text.
inline QString qText(std::string_view name)
{
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

/// The chart's call that marks `marks` on series `series` (0 the chart's own): each mark as
/// its kind's place in kEventKinds, its start and its end; marks of another kind are left out.
inline QString eventMarksCall(const std::vector<EventMark>& marks, int series)
{
    QString list;
    list.reserve(static_cast<qsizetype>(marks.size()) * 32);
    for (const EventMark& mark : marks) {
        const auto* kind = std::find(std::begin(kEventKinds), std::end(kEventKinds), mark.kind);
        if (kind == std::end(kEventKinds))
            continue;
        if (!list.isEmpty())
            list += QLatin1Char(',');
        list += QString::number(kind - std::begin(kEventKinds)) + QLatin1Char(',')
            + QString::number(mark.start, 'g', 17) + QLatin1Char(',') + QString::number(mark.end, 'g', 17);
    }
    return QStringLiteral("setEventMarks([%1], %2)").arg(list).arg(series);
}

/// The query that ties a page's address to navigation `generation`.
inline QString generationQuery(int generation)
{
    return qText(kGenerationItem) + QLatin1Char('=') + QString::number(generation);
}

constexpr std::string_view wordOf(Message message)
{
    for (const MessageWord& m : kMessageWords)
        if (m.message == message)
            return m.word;
    return {};
}

constexpr std::optional<Message> messageNamed(std::string_view word)
{
    for (const MessageWord& m : kMessageWords)
        if (m.word == word)
            return m.message;
    return std::nullopt;
}

constexpr bool wordsAreOneToOne()
{
    for (const MessageWord& m : kMessageWords)
        if (m.word.empty() || messageNamed(m.word) != m.message)
            return false;
    return true;
}
static_assert(wordsAreOneToOne(), "each message needs a word of its own");

} // namespace tarnwick::pageProtocol
