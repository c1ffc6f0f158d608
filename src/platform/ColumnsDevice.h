#pragma once

#include "chart/FastChart.h"

#include <QIODevice>

#include <memory>

namespace tarnwick {

/// The columns file of a fast chart as the page loads it, encoded from the two columns as
/// it is read, without a copy of them.
class ColumnsDevice : public QIODevice {
    Q_OBJECT
public:
    explicit ColumnsDevice(std::shared_ptr<const FastChart> chart, QObject* parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<const FastChart> chart_; ///< kept until the browser has read it all
};

} // namespace tarnwick
