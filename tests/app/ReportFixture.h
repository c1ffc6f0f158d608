#pragma once

// What the report tests share: a card of two days, tarnwick-chart run on it, and the PDFs it
// writes read back with poppler's pdfinfo and pdftotext.

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace tarnwick::testing {

inline constexpr int kReportWaitMs = 60000;

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {});
/// tarnwick-chart with `args`.
Run chartTool(const QStringList& args, const QProcessEnvironment& env = {});
/// The text of a PDF (of one page of it), its runs of blanks made one, a line each.
QStringList pdfLines(const QString& pdf, int page = 0);
/// A field of pdfinfo's, "Pages" for one.
QString pdfInfo(const QString& pdf, const QString& field);
/// A CSV line as a table row reads: the fields that are not empty, a blank between them.
QString asRow(const QString& csvLine);
/// The data lines of tarnwick-chart --events or --days for the logs.
QStringList csvRows(const QString& option, const QStringList& logs);
/// Whether a line of `lines` is `row` or holds it between blanks.
bool containsRow(const QStringList& lines, const QString& row);
QString sha256Of(const QString& path);
/// A day of a card read each second: an engine start every hour (every third one weak), a
/// charge after each, an evening's low spell and a night's gap.
std::string cardDay(int day, int month);

/// The card's two days, 01/06/2024 and 02/06/2024, as LOG0001.CSV and LOG0002.CSV, with
/// settings of the run's own.
class ReportFixture : public QObject {
protected:
    /// For initTestCase: whether the settings and the card could be made.
    bool makeCard();

    QTemporaryDir settingsDir_;
    QTemporaryDir dir_;
    QStringList logs_;
};

} // namespace tarnwick::testing
