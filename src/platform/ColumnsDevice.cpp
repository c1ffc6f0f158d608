#include "platform/ColumnsDevice.h"

namespace tarnwick {

ColumnsDevice::ColumnsDevice(std::shared_ptr<const FastChart> chart, QObject* parent)
    : QIODevice(parent)
    , chart_(std::move(chart))
{
    // Unbuffered: each read encodes straight into the browser's buffer.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 ColumnsDevice::size() const
{
    return static_cast<qint64>(chart_->encoding.fileBytes());
}

qint64 ColumnsDevice::readData(char* data, qint64 maxSize)
{
    if (maxSize <= 0)
        return 0;
    return static_cast<qint64>(encodeColumns(chart_->encoding, chart_->columns,
        static_cast<std::size_t>(pos()), { data, static_cast<std::size_t>(maxSize) }));
}

} // namespace tarnwick
