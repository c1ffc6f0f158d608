#include "platform/ReportPrinter.h"

#include "analysis/AnalyseBattery.h"
#include "base/Error.h"
#include "base/FileIo.h"
#include "base/ReplacingFile.h"
#include "base/Resource.h"
#include "base/Version.h"
#include "platform/ChartSchemeHandler.h"
#include "platform/LocalOnlyUrlInterceptor.h"
#include "platform/PageProtocol.h"
#include "platform/PathText.h"
#include "readings/ReadLogs.h"
#include "report/ChartSeries.h"
#include "report/LogFacts.h"
#include "report/ReportPages.h"

#include <QBuffer>
#include <QDateTime>
#include <QEventLoop>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <algorithm>
#include <future>
#include <map>
#include <memory>

namespace tarnwick {

namespace {

constexpr int kDrawTimeoutMs = 120'000;
constexpr const char* kReportHost = "report";
constexpr const char* kReportName = "report.htm";

// The report's own files, held in memory: nothing else is served.
class ReportFiles : public QWebEngineUrlSchemeHandler {
public:
    std::map<QString, std::pair<QByteArray, QByteArray>> files; ///< name: type, bytes

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        const auto file = files.find(url.path(QUrl::FullyDecoded).mid(1));
        if (job->requestMethod() != "GET" || url.host() != QLatin1String(kReportHost)
            || file == files.end()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer;
        buffer->setData(file->second.second);
        buffer->open(QIODevice::ReadOnly);
        connect(job, &QObject::destroyed, buffer, &QObject::deleteLater);
        job->reply(file->second.first, buffer);
    }
};

QByteArray qBytes(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

Paper localePaper()
{
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? Paper::letter : Paper::a4;
}

namespace {

// The series of `logs` as a report holds it. The logs are hashed while they are read, each on
// a thread of its own.
ReportSeries reportSeries(const std::vector<std::string>& logs, BatteryKind kind, bool chartRest,
    const std::function<Readings(const Readings&)>& keep)
{
    ReportSeries series;
    std::vector<std::future<ReportLog>> described;
    for (const std::string& log : logs)
        described.push_back(std::async(std::launch::async, [log] { return describeLog(log); }));
    ReadingOptions options;
    options.leaveOut = chartRest;
    try {
        series.readings = readLogs(logs, options);
        if (keep)
            series.readings = keep(series.readings);
    } catch (const Error& e) {
        series.nothingCharted = e.what();
    }
    // A log that cannot be read is no chart with nothing in it.
    for (std::future<ReportLog>& log : described)
        series.logs.push_back(log.get());
    if (series.nothingCharted.empty() && series.readings.size() == 0)
        series.nothingCharted = "the logs hold no readings";
    series.analysis = analyseBattery(series.readings, kind);
    series.analysis.kind = kind;
    return series;
}

} // namespace

Report makeReport(const std::vector<std::string>& logs, BatteryKind kind, bool chartRest,
    const std::function<Readings(const Readings&)>& keep)
{
    Report report;
    static_cast<ReportSeries&>(report) = reportSeries(logs, kind, chartRest, keep);
    report.madeOn = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")).toStdString();
    report.version = kVersion;
    report.paper = localePaper();
    return report;
}

Report makeComparedReport(const std::function<Report()>& first, std::string firstName,
    const std::vector<ComparedLogs>& compared, BatteryKind kind, bool chartRest,
    const std::function<Readings(const Readings&)>& keep)
{
    // The series compared are read while the first is.
    std::vector<std::future<ReportSeries>> others;
    for (const ComparedLogs& series : compared)
        others.push_back(std::async(std::launch::async, [&series, kind, chartRest, &keep] {
            ReportSeries read = reportSeries(series.logs, kind, chartRest, keep);
            read.name = series.name;
            return read;
        }));
    Report report = first();
    report.name = std::move(firstName);
    for (std::future<ReportSeries>& series : others)
        report.compared.push_back(series.get());
    return report;
}

struct ReportPrinter::Engine {
    LocalOnlyUrlInterceptor interceptor;
    ReportFiles files;
    QWebEngineProfile profile; // off the record: nothing is written anywhere
    QWebEngineView view;
    std::unique_ptr<QWebEnginePage> page;
    QString marks;
    Paper paper = Paper::a4;
};

ReportPrinter::ReportPrinter(const std::string& programFolder, const Report& report)
    : engine_(std::make_unique<Engine>())
{
    Engine& e = *engine_;
    e.paper = report.paper;
    e.files.files[QString::fromLatin1(kReportName)] = { "text/html", qBytes(reportPage(report)) };
    if (report.nothingCharted.empty())
        e.files.files[QString::fromLatin1(kReportChartName)]
            = { "text/html", qBytes(reportChartPage(programFolder, report)) };
    e.files.files[QStringLiteral("jquery.min.js")] = { "text/javascript", qBytes(findResource("JQUERY")) };
    e.files.files[QStringLiteral("highstock.js")] = { "text/javascript", qBytes(findResource("HIGHSTOCK")) };
    for (const auto& [name, bytes] : reportColumnsFiles(report))
        e.files.files[QString::fromStdString(name)] = { "application/octet-stream", qBytes(bytes) };
    // Each series' own marks, the first's as series 0.
    const std::vector<const ReportSeries*> all = allSeries(report);
    for (std::size_t k = 0; k < all.size(); ++k) {
        std::vector<pageProtocol::EventMark> marks;
        for (const BatteryEvent& event : all[k]->analysis.events)
            marks.push_back({ eventKindName(event.kind), event.start, event.end });
        e.marks += QStringLiteral("c.") + pageProtocol::eventMarksCall(marks, static_cast<int>(k))
            + QStringLiteral("; ");
    }

    e.profile.setUrlRequestInterceptor(&e.interceptor);
    e.profile.installUrlSchemeHandler(ChartSchemeHandler::kScheme, &e.files);
    e.page = std::make_unique<QWebEnginePage>(&e.profile);
    QWebEngineSettings* settings = e.page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    e.view.setPage(e.page.get());
    // Drawn off screen: the chart needs frames, which only a shown view gets.
    e.view.setAttribute(Qt::WA_DontShowOnScreen);
    e.view.resize(900, 1200);
    // Three device pixels to a CSS pixel: the chart's canvas at print resolution.
    e.page->setZoomFactor(3);
    e.view.show();
    load();
}

ReportPrinter::~ReportPrinter() = default;

void ReportPrinter::load()
{
    Engine& e = *engine_;
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(e.page.get(), &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    QUrl url;
    url.setScheme(QString::fromLatin1(ChartSchemeHandler::kScheme));
    url.setHost(QString::fromLatin1(kReportHost));
    url.setPath(QLatin1Char('/') + QString::fromLatin1(kReportName));
    e.page->load(url);
    loop.exec();
    if (!loaded)
        throw Error("The report's pages could not be laid out");

    // Ready once the chart in its frame is drawn and marked, and a frame has painted the marks.
    const QString probe
        = QStringLiteral("(function () { var f = document.getElementById('chart'); if (!f) return 'ready';"
                         " var d = f.contentDocument; var s = d && d.documentElement.dataset.chart;"
                         " if (s === 'error') return 'error'; if (s !== 'drawn') return '';"
                         " if (!window.marked) { var c = f.contentWindow.%1 && f.contentWindow.%1();"
                         " if (c) { %2} window.marked = 1;"
                         " requestAnimationFrame(function () { requestAnimationFrame(function () { "
                         "window.painted = 1; }); }); }"
                         " return window.painted ? 'ready' : ''; })()")
              .arg(pageProtocol::qText(pageProtocol::kChartFunction), e.marks);
    // A probe still running when this returns answers later, into this and not the dead loop.
    struct Probe {
        QString state;
        QPointer<QEventLoop> loop;
    };
    const auto probed = std::make_shared<Probe>(Probe { QString(), &loop });
    QTimer poll;
    poll.setInterval(20);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        e.page->runJavaScript(probe, [probed](const QVariant& result) {
            if (!probed->loop || !probed->state.isEmpty())
                return;
            probed->state = result.toString();
            if (!probed->state.isEmpty())
                probed->loop->quit();
        });
    });
    poll.start();
    deadline.start(kDrawTimeoutMs);
    loop.exec();
    if (probed->state != QLatin1String("ready"))
        throw Error("The report's chart could not be drawn");
}

QByteArray ReportPrinter::pdf()
{
    Engine& e = *engine_;
    const QPageLayout layout(QPageSize(e.paper == Paper::letter ? QPageSize::Letter : QPageSize::A4),
        QPageLayout::Portrait, QMarginsF());
    QByteArray result;
    QEventLoop loop;
    e.page->printToPdf(
        [&](const QByteArray& bytes) {
            result = bytes;
            loop.quit();
        },
        layout);
    loop.exec();
    if (result.isEmpty())
        throw Error("The report could not be printed to PDF");
    return result;
}

void ReportPrinter::print(QPrinter& printer)
{
    Engine& e = *engine_;
    printer.setPageMargins(QMarginsF());
    bool printed = false;
    QEventLoop loop;
    QObject::connect(&e.view, &QWebEngineView::printFinished, &loop, [&](bool ok) {
        printed = ok;
        loop.quit();
    });
    e.view.print(&printer);
    loop.exec();
    if (!printed)
        throw Error("The report could not be printed");
}

void writeReportFile(const std::string& target, std::string_view bytes)
{
    ReplacingFile::Options options;
    options.target = ReplacingFile::Target::opened;
    ReplacingFile file(target, options);
    try {
        file.write(bytes);
        file.finishWriting();
    } catch (const WriteError& error) {
        throwCannotWrite(target, error.errnum());
    }
    file.commit();
}

} // namespace tarnwick
