/*
 * Fills each message field straight from its constructor argument; text is held as its own
 * QString, while sender stays a plain pointer that is not deleted here.
 */
#include "ui/manager/MsgCenterBaseData.h"

namespace ui {
namespace pubdef {

MsgCenterBaseData::MsgCenterBaseData(int32_t id, int32_t secondId, void *sender, int32_t wParam,
                                     int32_t lParam, const QString &text, int32_t extra)
    : id(id)
    , secondId(secondId)
    , sender(sender)
    , wParam(wParam)
    , lParam(lParam)
    , text(text)
    , extra(extra)
{
}

MsgCenterBaseData::~MsgCenterBaseData() = default;

} // namespace pubdef
} // namespace ui
