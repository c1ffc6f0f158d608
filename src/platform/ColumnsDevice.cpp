#include "platform/ColumnsDevice.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tarnwick {

// The page reads the bytes as the machine's doubles; they must be little-endian ones.
static_assert(std::endian::native == std::endian::little);

ColumnsDevice::ColumnsDevice(std::shared_ptr<const FastChart> chart, QObject* parent)
    : QIODevice(parent)
    , chart_(std::move(chart))
{
    open(QIODevice::ReadOnly);
}

qint64 ColumnsDevice::size() const
{
    return static_cast<qint64>(
        (chart_->columns.times.size() + chart_->columns.volts.size()) * sizeof(double));
}

qint64 ColumnsDevice::readData(char* data, qint64 maxSize)
{
    const auto& times = chart_->columns.times;
    const auto& volts = chart_->columns.volts;
    const auto timeBytes = static_cast<qint64>(times.size() * sizeof(double));
    qint64 at = pos();
    qint64 done = 0;
    if (at < timeBytes) {
        const qint64 n = std::min(maxSize, timeBytes - at);
        std::memcpy(data, reinterpret_cast<const char*>(times.data()) + at, static_cast<std::size_t>(n));
        done = n;
        at += n;
    }
    const qint64 voltAt = at - timeBytes;
    const qint64 n = std::min(maxSize - done, size() - timeBytes - voltAt);
    if (n > 0) {
        std::memcpy(
            data + done, reinterpret_cast<const char*>(volts.data()) + voltAt, static_cast<std::size_t>(n));
        done += n;
    }
    return done;
}

} // namespace tarnwick
