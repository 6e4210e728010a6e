/*
 * Reads a user's module groups from XML into memory and writes them back, making sure on the way
 * in that each of a group's four slots is covered. load() asks slotsOfPosition() which slots a
 * module needs, keeps a bit mask of the slots taken in the group, drops modules that collide and
 * fills the gaps. save() writes whatever m_groups holds by then, fillers included.
 */
#include "ui/manager/KxConfigModuleGroup.h"

#include <QDomDocument>

#include "ui/manager/ConfigFiles.h"

namespace ui {
namespace manager {

namespace {

const char kFileName[] = "module_group_desc.xml";
constexpr uint32_t kSlotCount = 4;
constexpr uint32_t kFillerBaseId = 10000;

QString fillerName()
{
    return QStringLiteral("可切换指标");
}

} // namespace

KxConfigModuleGroup::KxConfigModuleGroup(UserContext *userContext)
    : m_userContext(userContext)
{
    setFlags(ConfigReloadForUser | ConfigSaveForUser);
}

KxConfigModuleGroup::~KxConfigModuleGroup() = default;

uint32_t KxConfigModuleGroup::slotsOfPosition(uint32_t pos)
{
    // Positions 1 to 4 are the single slots, 5 to 9 combinations of them: position 3 gives 1 << 2
    // = 0x4, position 5 gives 0x1 | 0x4 = 0x5, that is slots 1 and 3.
    switch (pos) {
    case 1:
    case 2:
    case 3:
    case 4:
        return 1u << (pos - 1);
    case 5:
        return 0x1 | 0x4;
    case 6:
        return 0x2 | 0x8;
    case 7:
        return 0x1 | 0x2;
    case 8:
        return 0x4 | 0x8;
    case 9:
        return 0xF;
    default:
        return 0;
    }
}

bool KxConfigModuleGroup::load()
{
    // Cleared before the path is looked at, so the early return below cannot leave the groups of
    // an earlier load behind.
    m_groups.clear();
    const QString path = userRamFile(m_userContext, kFileName);
    QDomDocument document;
    if (path.isEmpty() || !readConfigDocument(path, document))
        return true;

    // Groups are read wherever they stand in the document.
    const QDomNodeList groupNodes = document.elementsByTagName(QStringLiteral("group"));
    for (int i = 0; i < groupNodes.size(); ++i) {
        const QDomElement groupElement = groupNodes.at(i).toElement();
        auto group = std::make_shared<ModuleGroup>();
        group->id = uintAttribute(groupElement, QStringLiteral("id"));
        group->name = groupElement.attribute(QStringLiteral("name"));
        uint32_t taken = 0;
        for (QDomElement moduleElement = groupElement.firstChildElement(); !moduleElement.isNull();
             moduleElement = moduleElement.nextSiblingElement()) {
            ModuleEntry module;
            module.id = uintAttribute(moduleElement, QStringLiteral("id"));
            module.name = moduleElement.attribute(QStringLiteral("name"));
            module.pos = uintAttribute(moduleElement, QStringLiteral("pos"));
            module.curPos = uintAttribute(moduleElement, QStringLiteral("curPos"));
            const uint32_t wanted = slotsOfPosition(module.pos);
            // The first module in document order wins, and one shared slot is enough to refuse a
            // later one whole. After position 1 (mask 0x1), position 7 (0x3) is dropped and slot 2
            // stays open. A position outside 1 to 9 has mask 0 and never collides: that module is
            // kept but takes no slot.
            if (taken & wanted)
                continue;
            taken |= wanted;
            group->modules.append(module);
        }
        // Slot numbers 1 to 4 are also the positions that cover just that slot, so
        // slotsOfPosition() gives the bit to test. If position 5 alone was read (mask 0x5), slots
        // 2 and 4 get fillers with ids 10001 and 10003.
        for (uint32_t slot = 1; slot <= kSlotCount; ++slot) {
            if (taken & slotsOfPosition(slot))
                continue;
            ModuleEntry filler;
            filler.id = kFillerBaseId + slot - 1;
            filler.name = fillerName();
            filler.pos = slot;
            filler.curPos = slot;
            group->modules.append(filler);
        }
        m_groups.append(group);
    }
    return true;
}

bool KxConfigModuleGroup::save()
{
    const QString path = userRamFile(m_userContext, kFileName);
    if (path.isEmpty())
        return false;
    // Numbers are written unsigned, as they are read: a value above 2^31
    // written signed would read back as 0.
    ConfigXmlWriter writer(true);
    QXmlStreamWriter &xml = writer.xml();
    xml.writeStartElement(QStringLiteral("modulegroup"));
    // Fillers are written like any other module, so the next load() finds their slots taken and
    // adds no second ones.
    for (const std::shared_ptr<ModuleGroup> &group : m_groups) {
        xml.writeStartElement(QStringLiteral("group"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(group->id));
        xml.writeAttribute(QStringLiteral("name"), group->name);
        for (const ModuleEntry &module : group->modules) {
            xml.writeStartElement(QStringLiteral("module"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(module.id));
            xml.writeAttribute(QStringLiteral("name"), module.name);
            xml.writeAttribute(QStringLiteral("pos"), QString::number(module.pos));
            xml.writeAttribute(QStringLiteral("curPos"), QString::number(module.curPos));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    return writeConfigFile(path, writer.finish());
}

} // namespace manager
} // namespace ui
