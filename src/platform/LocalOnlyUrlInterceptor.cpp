#include "platform/LocalOnlyUrlInterceptor.h"

#include "platform/ChartSchemeHandler.h"

#include <QUrl>

namespace tarnwick {

void LocalOnlyUrlInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QString scheme = info.requestUrl().scheme();
    // Not even file: every page and what it loads comes through the view's own scheme.
    if (scheme != QLatin1String("data") && scheme != QLatin1String(ChartSchemeHandler::kScheme))
        info.block(true);
}

} // namespace tarnwick
