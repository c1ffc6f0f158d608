#pragma once

#include "chart/FastChart.h"
#include "platform/PageProtocol.h"
#include "platform/SandboxedWebView.h"
#include "readings/NamedSeries.h"
#include "snapshot/ChartView.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick {

class ChartPage;
class ChartSchemeHandler;

/// The chart's view: shows the chart page in a sandboxed web view, watches it drawn, redraws
/// it in place for other readings of the same page, and tells it what to show.
class BrowserView : public SandboxedWebView, public ChartView {
    Q_OBJECT
public:
    /// The size the chart page is laid out for; a larger view zooms the page to fit.
    static constexpr QSize kDesignedSize { 890, 528 };

    /// Settings Qt WebEngine needs before the application object exists, the chart's scheme
    /// among them.
    static void prepareApplication();

    explicit BrowserView(QWidget* parent = nullptr);
    ~BrowserView() override;

    /// Shows the local page at `path`; returns at once, the page loads by itself.
    /// With `fast`, the view shows fast->page with its columns in place of the file, loading
    /// the page's scripts from the file's folder; `fast` is kept while its page is shown.
    /// `compared`: series the chart draws beside fast's own, which it then names `firstName`.
    /// `shown`: the chart the view was handed last where that was `path`'s page with no series
    /// beside it; once drawn, the document shown draws `fast` alone of that page in its place.
    void navigate(const std::string& path, std::shared_ptr<const FastChart> fast = nullptr,
        std::vector<std::shared_ptr<const NamedSeries>> compared = {}, const std::string& firstName = {},
        const FastChart* shown = nullptr);

    bool hasDocument() const override { return hasDocument_; }
    /// True once the page process ended abnormally, until the next page loads: a picture
    /// now would be a blank view.
    bool hasLostPage() const { return watch_.pageLost; }
    Bitmap drawDocument() override;
    /// The document as drawn now, at the view's current size, on white.
    QImage drawImage();

    /// True once the current page has marked its chart drawn and a frame has passed since.
    bool isChartDrawn() const { return watch_.drawn; }
    /// Runs events until the chart is drawn, the page failed to load or `timeoutMs` passed.
    bool waitForChart(int timeoutMs);
    /// True once the page that readies the browser before the first document has drawn.
    bool isWarmedUp() const { return warmedUp_; }

    /// Has the chart show the stretch from `fromMs` to `toMs` (kept inside its log).
    void showSpan(double fromMs, double toMs);
    /// Marks these events of series `series` (0: the first) on the chart shown, in place of
    /// any of that series marked before.
    void markEvents(const std::vector<pageProtocol::EventMark>& marks, int series = 0);
    /// The span the chart last drew, in ms; (0, 0) until it tells one.
    std::pair<double, double> shownSpan() const { return watch_.span; }

signals:
    /// The current page has marked its chart drawn and shown it.
    void chartDrawn();
    /// The current page will not show a drawn chart: it did not load, it gave up on its
    /// chart, it was watched in vain, or its page process ended.
    void chartFailed();
    /// The page process ended abnormally (crashed, killed, out of memory): the page is gone.
    void pageProcessEnded();
    /// The chart's readout changed; empty when a new page starts loading.
    void readoutChanged(const QString& text);
    /// The warm-up page has drawn (the first chart will not pay for starting the browser).
    void warmedUp();
    /// Further frames asked for over a drawn chart (by a snapshot) have been shown.
    void framesShown();
    /// The chart drew a new span, in ms.
    void spanShown(double fromMs, double toMs);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// `schemeHandler`: the view's own, which the sandbox keeps.
    BrowserView(ChartSchemeHandler* schemeHandler, QWidget* parent);
    void watched(int generation, pageProtocol::Message what, const QString& text);
    void awaitShownFrame();
    void frameShown(int request);
    /// Asks the drawn chart for a further round of frames and runs events until it is shown.
    bool waitForFrames(int timeoutMs);
    QImage grabbedImage();
    void startOver();
    void fail();
    void fitZoom(QSize viewSize);
    /// Has the document shown draw the fast chart served now, as the page at `url` would;
    /// the first `held` readings of its columns are those of the chart it shows, and its
    /// page is the one shown with `shownDate` replaced by `date`.
    void drawInPlace(
        const QUrl& url, std::size_t held, const std::string& shownDate, const std::string& date);
    void callChart(const QString& call);

    bool closing_ = false;
    bool hasDocument_ = false;
    bool warmedUp_ = false;
    /// What is known of the current page's chart; made anew when a page starts.
    struct ChartWatch {
        bool drawn = false;
        bool loadFailed = false;
        bool chartFailed = false; ///< the page marked its chart "error", or its process ended
        bool pageLost = false; ///< its process ended abnormally: nothing of the page is left
        int awaitedFrame = 0; ///< the request waiting for the surface to paint, or 0
        std::pair<double, double> span; ///< what the chart last drew
        bool failed() const { return loadFailed || chartFailed; }
    };

    ChartWatch watch_;
    int generation_ = 0; ///< bumped for every navigation, so stale messages are ignored
    int frameRequest_ = 0; ///< bumped for every wait for fresh frames
    QPointer<QObject> watchedSurface_; ///< the widget Qt WebEngine paints the page into
    QSize drawnSize_;
    QTimer watchTimeout_;
    ChartSchemeHandler* schemeHandler_; ///< the sandbox's
    // A page must go before its profile, which the sandbox holds.
    std::unique_ptr<ChartPage> page_;
};

} // namespace tarnwick
