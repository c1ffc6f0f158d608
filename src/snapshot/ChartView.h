#pragma once

#include "snapshot/Bitmap.h"

namespace tarnwick {

/// What the snapshot needs of the browser view.
class ChartView {
public:
    virtual ~ChartView() = default;
    /// False until the view has been given its first page.
    virtual bool hasDocument() const = 0;
    /// The document drawn into a white bitmap of the view's current size.
    virtual Bitmap drawDocument() = 0;
};

} // namespace tarnwick
