#pragma once

#include "platform/PageProtocol.h"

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
    /// Has the watcher take the document shown for navigation `generation` from now on,
    /// its address included; for a chart drawn in place of the one shown.
    void setGeneration(int generation);

signals:
    /// What the watcher saw in the document of navigation `generation`, with the message's
    /// text (see pageProtocol::Message).
    void watched(int generation, pageProtocol::Message what, const QString& text);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
        const QString& source) override;

private:
    QString token_; ///< starts the watcher's messages; the page's own scripts cannot know it
};

} // namespace tarnwick
