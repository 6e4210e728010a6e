#pragma once

#include "update/IUpdatePrompter.h"

namespace client2 {
namespace update {

// The real pop-ups: modal boxes without a parent, and the release notes in a
// window of our own.
class GuiPrompter : public IUpdatePrompter
{
public:
    void inform(const QString &text) override;
    bool askRestart() override;
    void showReleaseNotes(const QString &path) override;
};

} // namespace update
} // namespace client2
