/*
 * Ties a save message to its sender's failure list, held by reference, so the list must outlive
 * the message.
 */
#include "ui/manager/SaveRequest.h"

#include "ui/manager/MsgIds.h"

namespace ui {
namespace pubdef {

SaveRequest::SaveRequest(int32_t secondId, void *sender, manager::SaveFailures &failures)
    : MsgCenterBaseData(MSG_SYSTEM, secondId, sender)
    , m_failures(failures)
{
}

SaveRequest::~SaveRequest() = default;

manager::SaveFailures *SaveRequest::failuresOf(MsgCenterBaseData *msg)
{
    // A null msg passes through the cast as null.
    auto *request = dynamic_cast<SaveRequest *>(msg);
    return request ? &request->failures() : nullptr;
}

} // namespace pubdef
} // namespace ui
