#include "ReportFixture.h"

#include "GeneratedLog.h"
#include "QtTestSupport.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace tarnwick::testing {

Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.start(program, args);
    process.waitForFinished(kReportWaitMs * 2);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError()) };
}

Run chartTool(const QStringList& args, const QProcessEnvironment& env)
{
    return run(QStringLiteral(TARNWICK_CHART_TOOL), args, env);
}

QStringList pdfLines(const QString& pdf, int page)
{
    QStringList args { QStringLiteral("-layout") };
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << pdf << QStringLiteral("-");
    QStringList lines;
    for (const QString& line : run(QStringLiteral("pdftotext"), args).out.split('\n'))
        lines << line.simplified();
    return lines;
}

QString pdfInfo(const QString& pdf, const QString& field)
{
    const QRegularExpression line(
        QStringLiteral("^") + field + QStringLiteral(":\\s*(.*)$"), QRegularExpression::MultilineOption);
    return line.match(run(QStringLiteral("pdfinfo"), { pdf }).out).captured(1).trimmed();
}

QString asRow(const QString& csvLine)
{
    QStringList fields = csvLine.split(',');
    fields.removeAll(QString());
    return fields.join(' ');
}

QStringList csvRows(const QString& option, const QStringList& logs)
{
    const Run printed = chartTool(QStringList { option } + logs);
    QStringList rows = printed.out.split('\n', Qt::SkipEmptyParts);
    if (!rows.isEmpty())
        rows.removeFirst();
    return rows;
}

bool containsRow(const QStringList& lines, const QString& row)
{
    return lines.contains(row) || std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
        return l.startsWith(row + ' ') || l.endsWith(' ' + row) || l.contains(' ' + row + ' ');
    });
}

QString sha256Of(const QString& path)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(readBytes(path)), QCryptographicHash::Sha256)
            .toHex());
}

std::string cardDay(int day, int month)
{
    test::GeneratedLog log(day, month, 2024, 0, 0, 0);
    for (int hour = 0; hour < 24; ++hour) {
        if (hour == 3) {
            log.skip(3600);
            continue;
        }
        // Every third start is weak: its cranking level, not only its lowest reading, below 9.6 V.
        const bool weak = hour % 3 == 0;
        log.hold(12.6, 600)
            .reading(weak ? 9.2 : 10.1)
            .reading(weak ? 9.4 : 9.8)
            .reading(10.6)
            .hold(14.3, 900);
        log.hold(hour == 20 ? 11.6 : 12.6, 3600 - 600 - 3 - 900);
    }
    return log.text();
}

bool ReportFixture::makeCard()
{
    if (!useOwnSettings(settingsDir_) || !dir_.isValid())
        return false;
    logs_ = { dir_.filePath(QStringLiteral("LOG0001.CSV")), dir_.filePath(QStringLiteral("LOG0002.CSV")) };
    writeBytes(logs_[0], cardDay(1, 6));
    writeBytes(logs_[1], cardDay(2, 6));
    return true;
}

} // namespace tarnwick::testing
