#pragma once

#include <functional>

class QDialog;

namespace kxtest {

// Runs the modal window; once its loop runs, inside it, calls what is given
// (as a timer of the modal loop) and closes it once the loop has turned
// again, delivering what was posted meanwhile (a release pass).
void runModalDoing(QDialog &modal, const std::function<void()> &inside);

} // namespace kxtest
