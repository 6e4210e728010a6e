#pragma once

#include <cstdint>
#include <memory>

#include <QString>
#include <QVector>

#include "ui/manager/KxConfigBase.h"

namespace ui {
namespace manager {

class UserContext;

// One module of a group; its position takes one or more of the group's four
// slots.
struct ModuleEntry
{
    uint32_t id = 0;
    QString name;
    uint32_t pos = 0;
    uint32_t curPos = 0;
};

// The accepted modules of the file, then one filler per slot left free.
struct ModuleGroup
{
    uint32_t id = 0;
    QString name;
    QVector<ModuleEntry> modules;
};

// The user's "module_group_desc.xml". Reading applies the slot rules: a
// module whose slots are taken is dropped, a free slot gets a switchable
// indicator.
class KxConfigModuleGroup : public virtual KxConfigBase
{
public:
    explicit KxConfigModuleGroup(UserContext *userContext);
    ~KxConfigModuleGroup() override;

    // Replaces every group; true also when the file is missing or damaged
    // (no groups then).
    bool load() override;
    // The write's result.
    bool save() override;

    const QVector<std::shared_ptr<ModuleGroup>> &groups() const { return m_groups; }

    // The slots (bits 0 to 3 for slots 1 to 4) that a position takes; 0 for
    // a position outside 1 to 9.
    static uint32_t slotsOfPosition(uint32_t pos);

private:
    UserContext *m_userContext;
    QVector<std::shared_ptr<ModuleGroup>> m_groups;
};

} // namespace manager
} // namespace ui
