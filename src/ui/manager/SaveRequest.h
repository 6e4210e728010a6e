#pragma once

#include "ui/manager/MsgCenterBaseData.h"

namespace ui {
namespace manager {
class SaveFailures;
}

namespace pubdef {

// The system message that asks for a save (SYSTEM_SAVE_AND_QUIT,
// SYSTEM_SAVE) with the list its receivers add what they could not write
// to, so that the sender can tell the user or the log.
class SaveRequest : public MsgCenterBaseData
{
public:
    SaveRequest(int32_t secondId, void *sender, manager::SaveFailures &failures);
    ~SaveRequest() override;

    manager::SaveFailures &failures() const { return m_failures; }

    // The list of a save request; none for any other message (a save sent
    // without one).
    static manager::SaveFailures *failuresOf(MsgCenterBaseData *msg);

private:
    manager::SaveFailures &m_failures;
};

} // namespace pubdef
} // namespace ui
