#pragma once

#include <cstdint>

#include "kxlib/WholeFile.h"

namespace ui {
namespace manager {

// When the configuration registry loads or saves an object.
enum ConfigFlag : int32_t { ConfigLoadAtStart = 1, ConfigReloadForUser = 2, ConfigSaveForUser = 4 };

// One configuration file's object. Load and save report success, which the
// registry does not act on: a failed load keeps the defaults or the previous
// content.
class KxConfigBase
{
public:
    KxConfigBase() = default;
    virtual ~KxConfigBase();

    virtual bool load() = 0;
    virtual bool save() = 0;
    // The object is about to be loaded for another user: what it holds of
    // the user before goes (a load over a file the new user lacks keeps what
    // is there). Objects that load everything anew have nothing to do.
    virtual void resetForUser() { }

    int32_t flags() const { return m_flags; }
    // Why the last save did not write the file, as its writer said (the old
    // file kept, or the new one in place but not known to be on the disk);
    // kept by the objects whose failed saves the user is told of, cleared by
    // their next save.
    const client2::kxlib::FileWriteError &saveError() const { return m_saveError; }

protected:
    // Subclasses choose their flags in their constructors; they never change
    // afterwards.
    void setFlags(int32_t flags) { m_flags = flags; }
    // For a save's writer to fill: cleared first.
    client2::kxlib::FileWriteError *freshSaveError()
    {
        m_saveError = client2::kxlib::FileWriteError();
        return &m_saveError;
    }

private:
    int32_t m_flags = ConfigLoadAtStart;
    client2::kxlib::FileWriteError m_saveError;
};

} // namespace manager
} // namespace ui
