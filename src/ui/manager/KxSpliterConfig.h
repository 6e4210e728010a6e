#pragma once

#include <cstdint>

#include <QMap>
#include <QString>

#include "ui/manager/KxConfigBase.h"

namespace ui {
namespace manager {

class UserContext;

// The state of one split container: its named values and whether its front
// pane is open.
struct SplitterState
{
    QMap<QString, int32_t> values;
    bool frontOpen = false;
};

// The user's "ui_config.xml": the split containers by id. Read when the
// user's configuration arrives, written back at shutdown.
class KxSpliterConfig : public virtual KxConfigBase
{
public:
    explicit KxSpliterConfig(UserContext *userContext);
    ~KxSpliterConfig() override;

    // False when the file cannot be parsed; containers of the file replace
    // those of the same id, the others stay.
    bool load() override;
    // The write's result.
    bool save() override;
    // No containers.
    void resetForUser() override;

    const QMap<int32_t, SplitterState> &containers() const { return m_containers; }

private:
    UserContext *m_userContext;
    QMap<int32_t, SplitterState> m_containers;
};

} // namespace manager
} // namespace ui
