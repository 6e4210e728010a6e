#pragma once

#include <string>
#include <vector>

#include "canvas/index/Index.h"
#include "canvas/popview/PopView.h"

class QWidget;

namespace canvas {
namespace index {

// The "参数精灵" pop-up of one indicator of a chart pane: its parameters,
// the visibility of its lines and, for trading indicators, the trade
// settings. Null when no index of the pane has settings and the id.
popview::PopView *createParamWizard(QWidget *parent, const std::vector<IndexPtr> &indexes,
                                    const std::string &id);

// The position side the combo box shows for a stored "open" value: 0 多空
// for anything but 1 or 2.
int openSideIndex(const std::string &stored);

} // namespace index
} // namespace canvas
