#pragma once

// What the tests of the chart's view share: logs made up as text, the page's chart asked
// from outside, and a view shown at its designed size over a program folder of its own.

#include "chart/FastChart.h"
#include "platform/BrowserView.h"

#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::testing {

using Road = std::shared_ptr<const FastChart>;

/// The log of `lines` under the logger's header, every line ended by CR LF.
std::string logText(const QStringList& lines);
/// `text` with its first `from` replaced by `to`.
std::string replaceText(std::string text, const std::string& from, const std::string& to);
/// A reading a minute on 21/02/2020 from `hour`:`firstMinute`:`second` on.
QStringList minutes(int hour, int firstMinute, int count, int second, double volts);
/// A reading a second from `start` on, the volts going round a few hundredths.
QStringList seconds(const QDateTime& start, int count, int firstHundredths);
/// The JSON object `expression` gives in the view's page.
QJsonObject evaluateJson(BrowserView& view, const QString& expression);
/// The time axis's extremes as the page's chart gives them.
QString extremesOf(BrowserView& view);

inline const QString kChart = QStringLiteral("$('#container').highcharts()");

// The readings exactly: JSON gives every double's shortest exact text; -0 is spelled out.
inline const QString kReadings
    = QStringLiteral("(function () { var r = $('#container').highcharts().readings();"
                     " var exact = function (x) { return Object.is(x, -0) ? '-0' : x; };"
                     " return JSON.stringify({ t: r.t.map(exact), v: r.v.map(exact) }); })()");

// What the view showed of one chart.
struct Shown {
    QString readings;
    int count = 0;
    QString readout; ///< the page's readout text
    QString readoutNumbers;
    QImage picture;
};

/// A view of its own over a program folder of its own, charting logs there.
class FastChartFixture : public QObject {
protected:
    /// Makes the folder with its scripts and shows the view; whether it is on screen.
    bool prepareView();
    /// Charts the first log, or the merge of all of them as Add makes it, on one Open.
    Road chartOf(const std::vector<std::string>& logs);
    /// Has the view show `fast` (nullptr: the page as written), handed the chart it was handed
    /// last as the window hands it.
    void navigate(const Road& fast);
    /// Shows `fast` (nullptr: the page as written) and what the view then showed.
    std::optional<Shown> show(const Road& fast);

    QTemporaryDir program_;
    std::string folder_;
    std::unique_ptr<BrowserView> view_;
    Road handed_; ///< the chart the view was handed last
};

} // namespace tarnwick::testing
