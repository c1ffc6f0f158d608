#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace tarnwick {

/// Lets the browser view load only local files and inline data: the chart page and its
/// two scripts, and the view's own chart scheme. Anything else (http, https, ftp, ws...) is
/// blocked.
class LocalOnlyUrlInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

} // namespace tarnwick
