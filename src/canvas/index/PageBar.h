#pragma once

#include "canvas/index/BaseBar.h"

namespace canvas {
namespace index {

// A row of page tabs: three empty function-group buttons, "指数" and
// "股票"; clicks on the current tab are reported again.
class PageBar : public BaseBar
{
    Q_OBJECT

public:
    PageBar();
    ~PageBar() override;

    void layout() override;

protected:
    void layoutItems(int &hiddenCount) override;
};

} // namespace index
} // namespace canvas
