#pragma once

#include "chart/FastChart.h"
#include "snapshot/SaveChartImage.h"

#include <QImage>
#include <QSize>
#include <QTimer>
#include <QWebEngineView>

#include <memory>
#include <string>

class QWebEnginePage;
class QWebEngineProfile;

namespace tarnwick {

class LocalOnlyUrlInterceptor;

/// The browser view that shows the chart page: local pages only, nothing kept on disk.
class BrowserView : public QWebEngineView, public ChartView {
    Q_OBJECT
public:
    /// Settings Qt WebEngine needs before the application object exists.
    static void prepareApplication();

    explicit BrowserView(QWidget* parent = nullptr);
    ~BrowserView() override;

    /// Shows the local page at `path`; returns at once, the page loads by itself.
    /// With `fast`, the view may draw those readings instead of compiling the page's literal.
    void navigate(const std::string& path, std::shared_ptr<const FastChart> fast = nullptr);

    bool hasDocument() const override { return hasDocument_; }
    Bitmap drawDocument() override;
    /// The document as drawn now, at the view's current size, on white.
    QImage drawImage();

    /// True once the current page has marked its chart drawn and a frame has passed since.
    bool isChartDrawn() const { return drawn_; }
    /// Runs events until the chart is drawn, the page failed to load or `timeoutMs` passed.
    bool waitForChart(int timeoutMs);

signals:
    /// The current page has marked its chart drawn and shown it.
    void chartDrawn();
    /// The current page will not show a drawn chart: it did not load, it gave up on its
    /// chart, it was watched in vain, or its page process ended.
    void chartFailed();
    /// The page process ended abnormally (crashed, killed, out of memory): the page is gone.
    void pageProcessEnded();

private:
    void startWatching();
    void poll();

    bool closing_ = false;
    bool hasDocument_ = false;
    bool loadFailed_ = false;
    bool chartFailed_ = false; ///< the page marked its chart "error"
    bool drawn_ = false;
    int frameRequest_ = 0; ///< bumped for every new wait, so stale answers are ignored
    int polls_ = 0;
    QSize drawnSize_;
    QTimer pollTimer_;
    std::unique_ptr<LocalOnlyUrlInterceptor> interceptor_;
    std::unique_ptr<QWebEngineProfile> profile_;
    // Destroyed first: a page must go before its profile.
    std::unique_ptr<QWebEnginePage> page_;
};

} // namespace tarnwick
