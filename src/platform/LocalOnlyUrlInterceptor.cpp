#include "platform/LocalOnlyUrlInterceptor.h"

#include <QUrl>

namespace tarnwick {

void LocalOnlyUrlInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QString scheme = info.requestUrl().scheme();
    if (scheme != QLatin1String("file") && scheme != QLatin1String("data"))
        info.block(true);
}

} // namespace tarnwick
