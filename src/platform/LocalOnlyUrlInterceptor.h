#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace tarnwick {

/// Lets the browser view load only inline data and the view's own chart scheme (the page
/// and its folder's files). Anything else (file, http, https, ftp, ws...) is blocked.
class LocalOnlyUrlInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

} // namespace tarnwick
