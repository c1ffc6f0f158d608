#pragma once

// What the window tests share: a program folder of each test's own for the window to work
// in, and a card of small logs beside it, both made afresh for each test; a window with a log
// charted and its events listed, and the choice of an event's row.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <utility>

namespace tarnwick {
class BrowserView;
class EventsPanel;
class TForm1;
} // namespace tarnwick

namespace tarnwick::testing {

inline constexpr int kChartWaitMs = 30000;

/// A new window over `programFolder`, shown (centred on the screen when asked), with `log`
/// charted from "<programFolder>/LOG0001.CSV" and the events panel's lists made; null when the
/// window was not exposed or the lists did not come.
std::unique_ptr<TForm1> chartedWindow(
    const QTemporaryDir& programFolder, const std::string& log, bool centred);

/// Chooses `row` of the panel's events list and waits for the one span it asks for, put in
/// `asked`, and for the chart to show a span starting there. A failure fails the test: check
/// QTest::currentTestFailed() after.
void chooseEventRow(EventsPanel& panel, BrowserView& view, int row, std::pair<double, double>& asked);

/// A program folder for each test, and a card when asked for.
class WindowFixture : public QObject {
protected:
    /// For init: a fresh program folder; whether it could be made.
    bool makeProgramFolder();
    /// For init: a fresh program folder and a card holding a.csv, b.csv, c.csv and bad.csv (an
    /// empty line in it); whether they could be made.
    bool makeProgramFolderAndCard();
    /// For cleanup: the folders go, the working folder moved out of them first.
    void removeFolders();

    // "<program>/<name>" and the program folder as the window takes it.
    QString path(const QString& name) const { return program_->filePath(name); }
    std::string folder() const { return program_->path().toStdString(); }
    // "<card>/a.csv" for "a.csv"; "<program>/js/New.csv" for "New".
    QString card(const QString& name) const { return card_->filePath(name); }
    QString merged() const { return program_->filePath("js/New.csv"); }
    QString expand(QString text) const;
    /// The bytes of the card's logs one after the other.
    std::string bytesOf(const QStringList& names) const;
    /// Waits for the chart shown, if any, and for the window to be done with it.
    void waitUntilSettled(TForm1& form) const;
    /// 30 daily logs on the card of one reading every `step` seconds; their paths.
    QStringList dailyLogs(int step) const;

    std::unique_ptr<QTemporaryDir> program_;
    std::unique_ptr<QTemporaryDir> card_;
};

} // namespace tarnwick::testing
