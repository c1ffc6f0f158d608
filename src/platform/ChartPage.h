#pragma once

#include <QString>
#include <QWebEnginePage>

namespace tarnwick {

/// The browser view's page: a watcher in a world of its own tells the view at once when the
/// chart is drawn and on screen, when it failed, and what the chart's readout says.
class ChartPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit ChartPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    /// Has the watcher report `frame` once four more frames have passed.
    void requestFrames(int frame);

signals:
    /// What the watcher saw in the document of navigation `generation`: "drawn" (with the
    /// viewport's width and height in device pixels), "error", "readout" (with the text) or
    /// "frames" (with the number asked for, then the viewport).
    void watched(int generation, const QString& what, const QString& text);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
        const QString& source) override;

private:
    QString token_; ///< starts the watcher's messages; the page's own scripts cannot know it
};

} // namespace tarnwick
