#include "platform/BrowserView.h"

#include "platform/ChartPage.h"
#include "platform/ChartSchemeHandler.h"
#include "platform/PathText.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QResizeEvent>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tarnwick {

namespace {

// A page whose chart never reports (a broken script) is not waited for ever.
constexpr int kWatchTimeoutMs = 30000;
// How long a snapshot waits for a page that is still loading or laying itself out.
constexpr int kSnapshotWaitMs = 10000;
// How long a drawn page waits for the view's surface to paint before it counts as shown.
constexpr int kFrameFallbackMs = 20;
// How many rounds of frames a snapshot waits at most for the picture to stop changing.
constexpr int kSettleRounds = 10;

// The navigation a page's address was made for; 0 for none.
int generationOf(const QUrl& url)
{
    return QUrlQuery(url).queryItemValue(pageProtocol::qText(pageProtocol::kGenerationItem)).toInt();
}

} // namespace

void BrowserView::prepareApplication()
{
    prepareEngine();
    ChartSchemeHandler::registerScheme();
}

BrowserView::BrowserView(QWidget* parent)
    : BrowserView(new ChartSchemeHandler, parent)
{
}

BrowserView::BrowserView(ChartSchemeHandler* schemeHandler, QWidget* parent)
    : SandboxedWebView(
        ChartSchemeHandler::kScheme, std::unique_ptr<QWebEngineUrlSchemeHandler>(schemeHandler), parent)
    , schemeHandler_(schemeHandler)
    , page_(std::make_unique<ChartPage>(profile()))
{
    showPage(page_.get());

    watchTimeout_.setSingleShot(true);
    watchTimeout_.setInterval(kWatchTimeoutMs);
    connect(&watchTimeout_, &QTimer::timeout, this, [this] {
        if (hasDocument_ && !watch_.drawn)
            emit chartFailed();
    });
    connect(page_.get(), &ChartPage::watched, this, &BrowserView::watched);
    connect(page_.get(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
            fitZoom(size());
        // An earlier page's load ending because this one began says nothing about this one.
        if (!hasDocument_ || generationOf(info.url()) != generation_)
            return;
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            // Also a reload of the page from within: whatever was drawn is gone.
            startOver();
            emit readoutChanged(QString());
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            // Only the chart shown now can be gone back to.
            page_->history()->clear();
            if (!watch_.drawn && !watch_.chartFailed)
                watchTimeout_.start();
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
        case QWebEngineLoadingInfo::LoadFailedStatus:
            watch_.loadFailed = true;
            fail();
            break;
        }
    });
    connect(page_.get(), &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
            if (closing_ || !hasDocument_)
                return;
            // Nothing of the page is left to draw or to answer.
            ++generation_;
            watch_.chartFailed = true;
            watch_.pageLost = status != QWebEnginePage::NormalTerminationStatus;
            // The numbers were the lost page's.
            emit readoutChanged(QString());
            fail();
            if (watch_.pageLost)
                emit pageProcessEnded();
        });

    // Starts the page process and compiles the chart scripts now, before the user asks for a
    // chart; nothing of it shows, and the view still holds no document.
    page_->load(ChartSchemeHandler::warmUpUrl(generation_));
}

BrowserView::~BrowserView()
{
    closing_ = true;
    watchTimeout_.stop();
    page_.reset();
}

void BrowserView::navigate(const std::string& path, std::shared_ptr<const FastChart> fast,
    std::vector<std::shared_ptr<const NamedSeries>> compared, const std::string& firstName,
    const FastChart* shown)
{
    // The same page with other readings: the document shown draws them itself, sparing the
    // page's start, and, for readings added to those shown, the load of those already held.
    // Another day's page differs in its title's date alone: the page is told that too.
    if (!watch_.drawn || watch_.failed())
        shown = nullptr;
    const bool inPlace = fast && compared.empty() && shown && samePageButDate(*shown, *fast);
    const std::size_t held
        = inPlace && fast->grewFrom != 0 && fast->grewFrom == shown->id ? shown->columns.size() : 0;
    const std::string shownDate = inPlace ? shown->date : std::string();
    hasDocument_ = true;
    // A message about the page shown so far must not count for this one.
    ++generation_;
    startOver();
    emit readoutChanged(QString());
    // Either way through the view's own scheme: a page reads only its own folder's files.
    if (inPlace) {
        const std::string date = fast->date;
        drawInPlace(schemeHandler_->show(path, std::move(fast), generation_), held, shownDate, date);
    } else if (fast)
        load(schemeHandler_->show(path, std::move(fast), generation_, std::move(compared), firstName));
    else
        load(schemeHandler_->show(path, generation_));
}

void BrowserView::drawInPlace(
    const QUrl& url, std::size_t held, const std::string& shownDate, const std::string& date)
{
    using namespace pageProtocol;
    page_->setGeneration(generation_);
    // A name of this navigation's own: nothing of an earlier chart's file can come from a cache.
    const QString columns = qText(kColumnsName) + QLatin1Char('?') + generationQuery(generation_);
    QJsonArray arguments { columns, static_cast<double>(held) };
    if (!shownDate.empty() && !date.empty() && shownDate != date)
        arguments << QString::fromStdString(shownDate) << QString::fromStdString(date);
    const QString function = QStringLiteral("window.") + qText(kRedrawFunction);
    page_->runJavaScript(
        QStringLiteral("typeof %1 === 'function' && %1(...%2) === true")
            .arg(function, QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))),
        QWebEngineScript::MainWorld, [this, url, generation = generation_](const QVariant& drawing) {
            if (closing_ || generation != generation_)
                return;
            if (drawing.toBool())
                watchTimeout_.start();
            else
                // The page has no chart to draw in place of: it is loaded anew.
                load(url);
        });
}

void BrowserView::startOver()
{
    watch_ = {};
    ++frameRequest_;
    watchTimeout_.stop();
}

void BrowserView::fail()
{
    watch_.drawn = false;
    watchTimeout_.stop();
    emit chartFailed();
}

void BrowserView::watched(int generation, pageProtocol::Message what, const QString& text)
{
    using pageProtocol::Message;
    if (closing_ || generation != generation_)
        return;
    if (!hasDocument_) {
        if (what == Message::Drawn && !warmedUp_) {
            warmedUp_ = true;
            emit warmedUp();
        }
        return;
    }
    switch (what) {
    case Message::Readout:
        emit readoutChanged(text);
        break;
    case Message::View: {
        const QStringList span = text.split(QLatin1Char(' '));
        watch_.span = { span.value(0).toDouble(), span.value(1).toDouble() };
        emit spanShown(watch_.span.first, watch_.span.second);
        break;
    }
    case Message::Error:
        watch_.chartFailed = true;
        fail();
        break;
    case Message::Drawn:
    case Message::Frames: {
        QStringList words = text.split(QLatin1Char(' '));
        if (what == Message::Frames && (words.takeFirst().toInt() != frameRequest_ || watch_.chartFailed))
            return;
        // A late chart still counts, even after it was given up on.
        watchTimeout_.stop();
        const QSize viewport(words.value(0).toInt(), words.value(1).toInt());
        const double ratio = words.value(2).toDouble();
        const QSize expected = (QSizeF(size()) * devicePixelRatioF()).toSize();
        if (std::abs(viewport.width() - expected.width()) > 1
            || std::abs(viewport.height() - expected.height()) > 1
            || std::abs(ratio - zoomFactor() * devicePixelRatioF()) > 0.01)
            // Drawn for a size or zoom the page had before: the next frames will show the change.
            page_->requestFrames(++frameRequest_);
        else
            awaitShownFrame();
        break;
    }
    }
}

void BrowserView::awaitShownFrame()
{
    // The page has drawn and passed four frames; the frame reaches this window with the
    // next paint of the view's surface, or has already if none comes. That paint is asked
    // for: the surface need not wait for a change of its own to show it.
    QWidget* surface = focusProxy();
    if (surface && surface != watchedSurface_) {
        surface->installEventFilter(this);
        watchedSurface_ = surface;
    }
    const int request = ++frameRequest_;
    watch_.awaitedFrame = request;
    if (surface)
        surface->update();
    QTimer::singleShot(kFrameFallbackMs, this, [this, request] { frameShown(request); });
}

void BrowserView::frameShown(int request)
{
    if (closing_ || request != watch_.awaitedFrame)
        return;
    watch_.awaitedFrame = 0;
    if (watch_.drawn) {
        // Frames a snapshot asked for over a chart already drawn.
        emit framesShown();
        return;
    }
    watch_.drawn = true;
    drawnSize_ = size();
    emit chartDrawn();
}

bool BrowserView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedSurface_ && event->type() == QEvent::Paint && watch_.awaitedFrame != 0) {
        // Told once the paint is done.
        QMetaObject::invokeMethod(
            this, [this, request = watch_.awaitedFrame] { frameShown(request); }, Qt::QueuedConnection);
    }
    return QWebEngineView::eventFilter(watched, event);
}

void BrowserView::resizeEvent(QResizeEvent* event)
{
    // The zoom first, so the page lays itself out once for the new size.
    fitZoom(event->size());
    QWebEngineView::resizeEvent(event);
}

void BrowserView::fitZoom(QSize viewSize)
{
    // The page is laid out for the designed size; a larger view shows it larger, never smaller.
    const double factor = std::max(1.0,
        std::min(static_cast<double>(viewSize.width()) / kDesignedSize.width(),
            static_cast<double>(viewSize.height()) / kDesignedSize.height()));
    if (zoomFactor() != factor)
        setZoomFactor(factor);
}

void BrowserView::callChart(const QString& call)
{
    // In the page's own world, where its chart lives; a page without our chart ignores it.
    const QString function = QStringLiteral("window.") + pageProtocol::qText(pageProtocol::kChartFunction);
    page_->runJavaScript(
        QStringLiteral("(function () { var c = typeof %1 === 'function' && %1(); if (c) c.%2; })()")
            .arg(function, call),
        QWebEngineScript::MainWorld);
}

void BrowserView::showSpan(double fromMs, double toMs)
{
    if (!watch_.drawn)
        return;
    callChart(QStringLiteral("xAxis[0].setExtremes(%1, %2)")
                  .arg(QString::number(fromMs, 'g', 17), QString::number(toMs, 'g', 17)));
}

void BrowserView::markEvents(const std::vector<pageProtocol::EventMark>& marks, int series)
{
    if (!watch_.drawn)
        return;
    callChart(pageProtocol::eventMarksCall(marks, series));
}

bool BrowserView::waitForChart(int timeoutMs)
{
    if (watch_.drawn || watch_.failed())
        return watch_.drawn;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &BrowserView::chartDrawn, &loop, &QEventLoop::quit);
    connect(this, &BrowserView::chartFailed, &loop, [this, &loop] {
        // Given up on by the timeout only: the chart may still come.
        if (watch_.failed())
            loop.quit();
    });
    deadline.start(timeoutMs);
    loop.exec();
    return watch_.drawn;
}

bool BrowserView::waitForFrames(int timeoutMs)
{
    if (!watch_.drawn)
        return false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &BrowserView::framesShown, &loop, &QEventLoop::quit);
    connect(this, &BrowserView::chartFailed, &loop, &QEventLoop::quit);
    bool shown = false;
    connect(this, &BrowserView::framesShown, &loop, [&shown] { shown = true; });
    page_->requestFrames(++frameRequest_);
    deadline.start(timeoutMs);
    loop.exec();
    return shown && watch_.drawn;
}

QImage BrowserView::drawImage()
{
    if (hasDocument_) {
        // A resize since the last drawn frame: let the page lay itself out anew first.
        if (watch_.drawn && size() != drawnSize_) {
            watch_.drawn = false;
            page_->requestFrames(++frameRequest_);
        }
        waitForChart(kSnapshotWaitMs);
    }
    QImage image = grabbedImage();
    // The page's frames reach the view's surface a little after the page has passed them,
    // later still on a busy machine: the picture counts once a further round of frames
    // leaves it as it was.
    for (int round = 0; round < kSettleRounds && waitForFrames(kSnapshotWaitMs); ++round) {
        QImage again = grabbedImage();
        if (again == image)
            break;
        image = std::move(again);
    }
    return image;
}

QImage BrowserView::grabbedImage()
{
    const QSize viewSize = size();
    QImage image(viewSize, QImage::Format_RGB888);
    image.fill(Qt::white);
    if (hasDocument_) {
        QPainter painter(&image);
        painter.drawPixmap(QRect(QPoint(0, 0), viewSize), grab());
    }
    return image;
}

Bitmap BrowserView::drawDocument()
{
    const QImage image = drawImage();
    Bitmap bitmap(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bitmap.row(y), image.constScanLine(y), bitmap.rowSize());
    return bitmap;
}

} // namespace tarnwick
