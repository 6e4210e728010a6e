#pragma once

#include <map>
#include <memory>
#include <string>

namespace ui {
namespace pubdef {
class KxMsgTranslate;
}

namespace manager {

// The registry of named message translators, created by the Manager at
// start-up. GUI thread only.
class KxMsgTranslateMgr
{
public:
    KxMsgTranslateMgr();
    virtual ~KxMsgTranslateMgr();
    KxMsgTranslateMgr(const KxMsgTranslateMgr &) = delete;
    KxMsgTranslateMgr &operator=(const KxMsgTranslateMgr &) = delete;

    // The translator under the key, made empty on first request.
    pubdef::KxMsgTranslate *translator(const std::string &key);
    // Deletes the translator under the key when it has no entries, leaving
    // an empty slot; false, nothing changed, otherwise.
    bool removeTranslator(const std::string &key);

private:
    std::map<std::string, std::unique_ptr<pubdef::KxMsgTranslate>> m_translators;
};

} // namespace manager
} // namespace ui
