/*
 * Creates translators on demand by key and deletes them only once they have no entries.
 */
#include "ui/manager/KxMsgTranslateMgr.h"

#include "ui/manager/KxMsgTranslate.h"

namespace ui {
namespace manager {

KxMsgTranslateMgr::KxMsgTranslateMgr() = default;

KxMsgTranslateMgr::~KxMsgTranslateMgr() = default;

pubdef::KxMsgTranslate *KxMsgTranslateMgr::translator(const std::string &key)
{
    // The look-up inserts an empty slot for a new key, and one emptied by removeTranslator is
    // filled again here.
    std::unique_ptr<pubdef::KxMsgTranslate> &slot = m_translators[key];
    if (!slot)
        slot = std::make_unique<pubdef::KxMsgTranslate>();
    return slot.get();
}

bool KxMsgTranslateMgr::removeTranslator(const std::string &key)
{
    const auto found = m_translators.find(key);
    if (found == m_translators.end() || !found->second || found->second->count() != 0)
        return false;
    // Pointers handed out earlier for this key dangle from here on.
    found->second.reset();
    return true;
}

} // namespace manager
} // namespace ui
