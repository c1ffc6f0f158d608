#include "platform/SandboxedWebView.h"

#include "platform/EngineEnvironment.h"
#include "platform/LocalOnlyUrlInterceptor.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlSchemeHandler>

namespace tarnwick {

void SandboxedWebView::prepareEngine()
{
    prepareEngineEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A desktop program is quiet unless something is wrong: the web engine's start-up
    // notes go, its warnings and errors stay.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\ndefault.info=false"));
    // WebRTC may reach no one, and the URL interceptor never sees its packets. No UDP
    // without a proxy; TURN over TCP goes through the proxy, and the only proxy is one that
    // cannot be reached (port 0), for loopback addresses too. Every page comes through the
    // view's own scheme, which no proxy touches.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --force-webrtc-ip-handling-policy=disable_non_proxied_udp "
             "--webrtc-ip-handling-policy=disable_non_proxied_udp "
             "--proxy-server=socks5://127.0.0.1:0 --proxy-bypass-list=<-loopback>";
    // A page may collect what the page before it left (gc()) before it takes room for a
    // year of readings: the engine does so in its own time, often only after. Flags of the
    // script engine's own, given from outside, are left as they are.
    if (!flags.contains("--js-flags"))
        flags += " --js-flags=--expose-gc";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

SandboxedWebView::SandboxedWebView(
    const char* scheme, std::unique_ptr<QWebEngineUrlSchemeHandler> schemeHandler, QWidget* parent)
    : QWebEngineView(parent)
    , interceptor_(std::make_unique<LocalOnlyUrlInterceptor>())
    , schemeHandler_(std::move(schemeHandler))
    // No storage name: off the record, so no cache or cookies are written anywhere.
    , profile_(std::make_unique<QWebEngineProfile>())
{
    profile_->setUrlRequestInterceptor(interceptor_.get());
    profile_->installUrlSchemeHandler(scheme, schemeHandler_.get());
}

SandboxedWebView::~SandboxedWebView() = default;

void SandboxedWebView::showPage(QWebEnginePage* page)
{
    QWebEngineSettings* settings = page->settings();
    // No page needs a file address: every one is served by the scheme handler.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    setPage(page);
}

} // namespace tarnwick
