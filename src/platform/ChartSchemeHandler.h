#pragma once

#include "chart/FastChart.h"

#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <memory>
#include <string>

namespace tarnwick {

/// Serves the browser view's fast road under tarnwick://chart/: the page of a fast chart,
/// its columns and the two scripts of the page's folder, and nothing else. Before the first
/// chart it serves a warm-up page that loads the built-in scripts under the same names.
class ChartSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr const char* kScheme = "tarnwick";

    /// Makes the scheme known to Qt WebEngine; before the application object exists.
    static void registerScheme();
    /// The warm-up page, as `generation` of the view.
    static QUrl warmUpUrl(int generation);

    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    /// Serves `chart` in place of the page at `pagePath` and returns the page's address for
    /// `generation` of the view. The chart is kept until release() or the next show().
    QUrl show(const std::string& pagePath, std::shared_ptr<const FastChart> chart, int generation);
    /// Forgets the chart shown; from now on nothing is served.
    void release();

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    bool warmingUp_ = true;
    QString folder_; ///< the page's folder, where its scripts are read
    QString pageName_;
    std::shared_ptr<const FastChart> chart_;
};

} // namespace tarnwick
