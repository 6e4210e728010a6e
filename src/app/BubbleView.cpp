#include "app/BubbleView.h"

namespace canvas {
namespace popview {

BubbleView::BubbleView(QWidget *parent)
    : PopView(parent)
{
}

} // namespace popview
} // namespace canvas
