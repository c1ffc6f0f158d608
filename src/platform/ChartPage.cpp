#include "platform/ChartPage.h"

#include <QRandomGenerator>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace tarnwick {

namespace {

// Runs before the page's own scripts, in an isolated world, and watches the marks the chart
// script leaves on the root element. "drawn" is told after four animation frames, so the
// frame that shows the chart has left the page's compositor by then (a frame may be a few
// behind the page's script), with the viewport it was drawn for. The navigation's number comes with the
// page's address, so a late message from an earlier page cannot pass for this one's.
constexpr const char* kWatcher = R"((function (token) {
  var match = /[?&]view=(\d+)/.exec(location.search);
  var generation = match ? match[1] : '0';
  var readout = null;
  var chart = null;
  // The page's viewport in device pixels: it matches the view once size and zoom arrived.
  function viewport() {
    return Math.round(innerWidth * devicePixelRatio) + ' ' + Math.round(innerHeight * devicePixelRatio);
  }
  function tell(what, text) {
    console.info(token + ' ' + generation + ' ' + what + (text === undefined ? '' : ' ' + text));
  }
  function afterFrames(then) {
    var left = 4;
    (function next() {
      if (--left < 0) then();
      else requestAnimationFrame(next);
    })();
  }
  new MutationObserver(function () {
    var root = document.documentElement;
    if (!root) return;
    var state = root.getAttribute('data-chart');
    var text = root.getAttribute('data-readout');
    if (text !== null && text !== readout) {
      readout = text;
      tell('readout', text);
    }
    if (state !== chart) {
      chart = state;
      if (state === 'drawn') afterFrames(function () { tell('drawn', viewport()); });
      else if (state === 'error') tell('error');
    }
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-chart', 'data-readout'] });
  window.tarnwickFrames = function (n) { afterFrames(function () { tell('frames', n + ' ' + viewport()); }); };
})('%1');)";

} // namespace

ChartPage::ChartPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
    , token_(QStringLiteral("tarnwick-watch-%1")
                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')))
{
    QWebEngineScript watcher;
    watcher.setName(QStringLiteral("tarnwick-watcher"));
    watcher.setInjectionPoint(QWebEngineScript::DocumentCreation);
    watcher.setWorldId(QWebEngineScript::ApplicationWorld);
    watcher.setRunsOnSubFrames(false);
    watcher.setSourceCode(QString::fromLatin1(kWatcher).arg(token_));
    scripts().insert(watcher);
}

void ChartPage::requestFrames(int frame)
{
    runJavaScript(QStringLiteral("window.tarnwickFrames && tarnwickFrames(%1)").arg(frame),
        QWebEngineScript::ApplicationWorld);
}

void ChartPage::javaScriptConsoleMessage(
    JavaScriptConsoleMessageLevel level, const QString& message, int line, const QString& source)
{
    if (!message.startsWith(token_ + QLatin1Char(' '))) {
        QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
        return;
    }
    // token generation what [text]
    const QString rest = message.mid(token_.size() + 1);
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    if (space < 0)
        return;
    bool ok = false;
    const int generation = rest.left(space).toInt(&ok);
    if (!ok)
        return;
    const QString tail = rest.mid(space + 1);
    const qsizetype split = tail.indexOf(QLatin1Char(' '));
    if (split < 0)
        emit watched(generation, tail, QString());
    else
        emit watched(generation, tail.left(split), tail.mid(split + 1));
}

} // namespace tarnwick
