#include "platform/ChartSchemeHandler.h"

#include "base/Error.h"
#include "base/FileIo.h"
#include "base/Resource.h"
#include "chart/ComparedPage.h"
#include "platform/ColumnsDevice.h"
#include "platform/PageProtocol.h"
#include "platform/PathText.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <fcntl.h>

namespace tarnwick {

namespace {

constexpr const char* kHost = "chart";
const QString kJquery = QStringLiteral("jquery.min.js");
const QString kHighstock = QStringLiteral("highstock.js");
const QString kWarmUpName = QStringLiteral("warm-up.htm");

// Compiles both scripts and draws a small chart out of sight, so that the first chart the
// user opens finds the page process started and the scripts' code ready.
constexpr const char* kWarmUpPage = R"(<html><head>
<script src="jquery.min.js"></script>
<script src="highstock.js"></script>
</head><body>
<div id="container" style="position: absolute; left: -4000px; top: 0; width: 890px; height: 420px"></div>
<script>
$(function () {
  $('#container').highcharts('StockChart', {
    rangeSelector: { enabled: false },
    series: [{ name: 'Volts', data: [[0, 12.5], [60000, 12.7], [120000, 12.6]], lineWidth: 1 }]
  });
});
</script>
</body></html>
)";

QUrl address(const QString& name, int generation)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(ChartSchemeHandler::kScheme));
    url.setHost(QString::fromLatin1(kHost));
    url.setPath(QLatin1Char('/') + name);
    // Tells the view's watcher which navigation the page belongs to.
    url.setQuery(pageProtocol::generationQuery(generation));
    return url;
}

// Bytes that live as long as the program: no copy.
QIODevice* staticBytes(std::string_view bytes, QObject* parent)
{
    auto* buffer = new QBuffer(parent);
    buffer->setData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// A plain file right inside `folder` with no other name, opened without following a link;
// nothing for any other name. A second name may be a file outside the folder.
QIODevice* openInFolder(const QString& folder, const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return nullptr;
    int fd = -1;
    try {
        fd = openWorkingFile(QFile::encodeName(folder + QLatin1Char('/') + name).toStdString(), O_RDONLY);
    } catch (const Error&) {
        return nullptr;
    }
    auto* file = new QFile;
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        delete file;
        return nullptr;
    }
    return file;
}

QByteArray mimeTypeOf(const QString& name)
{
    return QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toLatin1();
}

} // namespace

void ChartSchemeHandler::registerScheme()
{
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Cors: the page's own XMLHttpRequest of its columns is refused without it. Secure: the
    // page counts as a secure context, as a local file does.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl ChartSchemeHandler::warmUpUrl(int generation)
{
    return address(kWarmUpName, generation);
}

QUrl ChartSchemeHandler::show(const std::string& pagePath, std::shared_ptr<const FastChart> chart,
    int generation, std::vector<std::shared_ptr<const NamedSeries>> compared, const std::string& firstName)
{
    const QFileInfo page(toQtPath(pagePath));
    warmingUp_ = false;
    folder_ = page.absolutePath();
    pageName_ = page.fileName();
    std::vector<std::string> names;
    for (const auto& series : compared)
        names.push_back(series->name);
    page_ = QByteArray::fromStdString(comparedPage(chart->page, firstName, names));
    chart_ = std::move(chart);
    compared_ = std::move(compared);
    return address(pageName_, generation);
}

QUrl ChartSchemeHandler::show(const std::string& pagePath, int generation)
{
    const QFileInfo page(toQtPath(pagePath));
    warmingUp_ = false;
    folder_ = page.absolutePath();
    pageName_ = page.fileName();
    chart_.reset();
    compared_.clear();
    page_.clear();
    return address(pageName_, generation);
}

void ChartSchemeHandler::release()
{
    warmingUp_ = false;
    folder_.clear();
    chart_.reset();
    compared_.clear();
    page_.clear();
}

std::shared_ptr<const NamedSeries> ChartSchemeHandler::comparedNamed(const QString& name) const
{
    for (std::size_t k = 0; k < compared_.size(); ++k) {
        if (name == QString::fromStdString(comparedColumnsName(k + 1)))
            return compared_[k];
    }
    return nullptr;
}

void ChartSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET" || url.host() != QLatin1String(kHost)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QString name = url.path(QUrl::FullyDecoded).mid(1);
    // Each device goes with its job; it may be read on the browser's own thread meanwhile.
    const auto reply = [job](const char* type, QIODevice* device) {
        connect(job, &QObject::destroyed, device, &QObject::deleteLater);
        job->reply(type, device);
    };
    if (warmingUp_) {
        if (name == kWarmUpName)
            reply("text/html", staticBytes(kWarmUpPage, nullptr));
        else if (name == kJquery)
            reply("text/javascript", staticBytes(findResource("JQUERY"), nullptr));
        else if (name == kHighstock)
            reply("text/javascript", staticBytes(findResource("HIGHSTOCK"), nullptr));
        else
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    if (folder_.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    } else if (chart_ && name == pageName_) {
        auto* buffer = new QBuffer;
        buffer->setData(page_);
        buffer->open(QIODevice::ReadOnly);
        reply("text/html", buffer);
    } else if (chart_
        && name == QLatin1String(kColumnsName.data(), static_cast<qsizetype>(kColumnsName.size()))) {
        reply("application/octet-stream", new ColumnsDevice(chart_));
    } else if (const std::shared_ptr<const NamedSeries> series = comparedNamed(name)) {
        const Readings& readings = series->readings;
        reply("application/octet-stream",
            new ColumnsDevice(series, series->encoding, ColumnSpans(readings.times(), readings.volts())));
    } else if (chart_ && name != kJquery && name != kHighstock) {
        // The built-in page asks for its two scripts only.
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    } else if (QIODevice* file = openInFolder(folder_, name)) {
        reply(mimeTypeOf(name).constData(), file);
    } else {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
}

} // namespace tarnwick
