#pragma once

#include <QString>

namespace client2 {
namespace update {

// The updater's pop-ups, behind one seam: the program shows real boxes, runs
// without anyone at the screen answer from a setting, tests answer as they
// are told.
class IUpdatePrompter
{
public:
    virtual ~IUpdatePrompter() = default;

    // An information box with the single button Yes.
    virtual void inform(const QString &text) = 0;
    // The restart question; true for Yes.
    virtual bool askRestart() = 0;
    // The release notes of the installed version; returns when they are closed.
    virtual void showReleaseNotes(const QString &path) = 0;
};

} // namespace update
} // namespace client2
