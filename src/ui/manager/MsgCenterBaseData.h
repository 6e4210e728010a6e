#pragma once

#include <cstdint>

#include <QString>

namespace ui {
namespace pubdef {

// One message of the message centre, built on the sender's stack for the
// length of one send; receivers copy what they keep.
class MsgCenterBaseData
{
public:
    MsgCenterBaseData(int32_t id, int32_t secondId, void *sender, int32_t wParam = 0, int32_t lParam = 0,
                      const QString &text = QString(), int32_t extra = 0);
    virtual ~MsgCenterBaseData();
    MsgCenterBaseData(const MsgCenterBaseData &) = default;
    MsgCenterBaseData &operator=(const MsgCenterBaseData &) = default;

    int32_t id;
    int32_t secondId;
    void *sender;
    int32_t wParam;
    int32_t lParam;
    QString text;
    int32_t extra;
};

} // namespace pubdef
} // namespace ui
