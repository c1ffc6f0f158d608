#pragma once

#include "chart/FastChart.h"
#include "readings/NamedSeries.h"

#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

/// Serves every page of the browser view under tarnwick://chart/, so that a page reads
/// nothing but the plain files of its own folder: the page itself (or a fast chart's twin
/// and its columns) and what lies beside it, never a link, a subfolder or a file elsewhere.
/// Before the first chart it serves a warm-up page that loads the built-in scripts under the
/// same names.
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
    /// `generation` of the view. The chart is kept until release() or the next show(). With
    /// `compared`, the page draws each of them beside the chart's own series, which it then
    /// names `firstName`; each is served as a columns file of its own.
    QUrl show(const std::string& pagePath, std::shared_ptr<const FastChart> chart, int generation,
        std::vector<std::shared_ptr<const NamedSeries>> compared = {}, const std::string& firstName = {});
    /// Serves the page file at `pagePath` as it is, and returns its address for `generation`.
    QUrl show(const std::string& pagePath, int generation);
    /// Forgets the page shown; from now on nothing is served.
    void release();

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    /// The compared series whose columns file is `name`, or null.
    std::shared_ptr<const NamedSeries> comparedNamed(const QString& name) const;

    bool warmingUp_ = true;
    QString folder_; ///< the page's folder, the only one read
    QString pageName_;
    std::shared_ptr<const FastChart> chart_;
    std::vector<std::shared_ptr<const NamedSeries>> compared_;
    QByteArray page_; ///< the chart's page as served, the compared series named in it
};

} // namespace tarnwick
