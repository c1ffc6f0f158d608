#include "platform/BrowserView.h"

#include "platform/LocalOnlyUrlInterceptor.h"
#include "platform/PathText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <cstring>

namespace tarnwick {

namespace {

constexpr int kPollIntervalMs = 20;
// A page whose chart never draws (a broken script) is not watched for ever.
constexpr int kMaxPolls = 30000 / kPollIntervalMs;
// How long a snapshot waits for a page that is still loading or laying itself out.
constexpr int kSnapshotWaitMs = 10000;

// Answers 1 once the page has marked its chart drawn and two animation frames have
// passed after this request, so the drawn chart has reached the screen; -1 when the page
// gave up on its chart. It runs in an isolated world and leaves the page's script alone.
QString frameProbe(int request)
{
    return QStringLiteral(R"((function (n) {
  var root = document.documentElement;
  if (root && root.dataset.chart === 'error') return -1;
  if (!root || root.dataset.chart !== 'drawn') return 0;
  if (window.tarnwickAsked !== n) {
    window.tarnwickAsked = n;
    requestAnimationFrame(function () {
      requestAnimationFrame(function () { window.tarnwickPassed = n; });
    });
  }
  return window.tarnwickPassed === n ? 1 : 0;
})(%1))")
        .arg(request);
}

} // namespace

void BrowserView::prepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

BrowserView::BrowserView(QWidget* parent)
    : QWebEngineView(parent)
    , interceptor_(std::make_unique<LocalOnlyUrlInterceptor>())
    // No storage name: off the record, so no cache or cookies are written anywhere.
    , profile_(std::make_unique<QWebEngineProfile>())
{
    profile_->setUrlRequestInterceptor(interceptor_.get());
    page_ = std::make_unique<QWebEnginePage>(profile_.get());
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    setPage(page_.get());

    pollTimer_.setSingleShot(true);
    pollTimer_.setInterval(kPollIntervalMs);
    connect(&pollTimer_, &QTimer::timeout, this, &BrowserView::poll);
    connect(page_.get(), &QWebEnginePage::loadStarted, this, [this] {
        drawn_ = false;
        loadFailed_ = false;
        chartFailed_ = false;
        ++frameRequest_;
        pollTimer_.stop();
    });
    connect(page_.get(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        loadFailed_ = !ok;
        if (ok)
            startWatching();
        else
            emit chartFailed();
    });
    connect(page_.get(), &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
            if (closing_)
                return;
            // Nothing of the page is left to draw or to answer a probe.
            pollTimer_.stop();
            ++frameRequest_;
            drawn_ = false;
            chartFailed_ = true;
            emit chartFailed();
            if (status != QWebEnginePage::NormalTerminationStatus)
                emit pageProcessEnded();
        });
}

BrowserView::~BrowserView()
{
    closing_ = true;
    pollTimer_.stop();
    page_.reset();
}

void BrowserView::navigate(const std::string& path, [[maybe_unused]] std::shared_ptr<const FastChart> fast)
{
    hasDocument_ = true;
    drawn_ = false;
    loadFailed_ = false;
    chartFailed_ = false;
    // An answer about the page shown so far must not count for this one.
    ++frameRequest_;
    pollTimer_.stop();
    load(QUrl::fromLocalFile(toQtPath(path)));
}

void BrowserView::startWatching()
{
    drawn_ = false;
    ++frameRequest_;
    polls_ = 0;
    pollTimer_.start();
}

void BrowserView::poll()
{
    if (closing_)
        return;
    const int request = frameRequest_;
    page_->runJavaScript(frameProbe(request), QWebEngineScript::ApplicationWorld,
        [guard = QPointer<BrowserView>(this), request](const QVariant& answer) {
            if (!guard || guard->closing_ || request != guard->frameRequest_)
                return;
            const int state = answer.toInt();
            if (state == -1) {
                guard->chartFailed_ = true;
                emit guard->chartFailed();
            } else if (state == 1) {
                guard->drawn_ = true;
                guard->drawnSize_ = guard->size();
                emit guard->chartDrawn();
            } else if (++guard->polls_ < kMaxPolls) {
                guard->pollTimer_.start();
            } else {
                emit guard->chartFailed();
            }
        });
}

bool BrowserView::waitForChart(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!drawn_ && !loadFailed_ && !chartFailed_ && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer tick;
        tick.setSingleShot(true);
        connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &BrowserView::chartDrawn, &loop, &QEventLoop::quit);
        tick.start(kPollIntervalMs);
        loop.exec();
    }
    return drawn_;
}

QImage BrowserView::drawImage()
{
    if (hasDocument_) {
        // A resize since the last drawn frame: let the page lay itself out anew first.
        if (drawn_ && size() != drawnSize_)
            startWatching();
        if (!drawn_ && !loadFailed_ && !chartFailed_ && !page_->isLoading())
            startWatching();
        waitForChart(kSnapshotWaitMs);
    }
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
    const auto rowBytes = static_cast<std::size_t>(image.width()) * 3;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bitmap.row(y), image.constScanLine(y), rowBytes);
    return bitmap;
}

} // namespace tarnwick
