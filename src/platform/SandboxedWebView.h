#pragma once

#include <QWebEngineView>

#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineUrlSchemeHandler;

namespace tarnwick {

class LocalOnlyUrlInterceptor;

/// A web view that reaches nothing outside the program: its profile is off the record (no
/// cache or cookies written anywhere), every request but inline data and the view's own
/// scheme is blocked, no page may read file addresses or run plugins.
class SandboxedWebView : public QWebEngineView {
    Q_OBJECT
public:
    /// Settings Qt WebEngine needs before the application object exists: the engine's
    /// environment, no way out for WebRTC or through a proxy, and gc() for the pages.
    static void prepareEngine();

protected:
    /// Every page comes through `scheme`, served by `schemeHandler`.
    SandboxedWebView(const char* scheme, std::unique_ptr<QWebEngineUrlSchemeHandler> schemeHandler,
        QWidget* parent = nullptr);
    ~SandboxedWebView() override;

    /// The profile the view's page is to be made on; outlives the page of a derived view.
    QWebEngineProfile* profile() const { return profile_.get(); }
    /// Shows `page`, made on profile() and owned by the caller, with local content only.
    void showPage(QWebEnginePage* page);

private:
    std::unique_ptr<LocalOnlyUrlInterceptor> interceptor_;
    std::unique_ptr<QWebEngineUrlSchemeHandler> schemeHandler_;
    std::unique_ptr<QWebEngineProfile> profile_;
};

} // namespace tarnwick
