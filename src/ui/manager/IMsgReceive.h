#pragma once

namespace ui {
namespace pubdef {

class MsgCenterBaseData;

// A subscriber of the message centre. True from recvMsg means handled:
// dispatch stops there.
class IMsgReceive
{
public:
    virtual bool recvMsg(MsgCenterBaseData *msg) = 0;

protected:
    // Subscribers are never deleted through this interface.
    ~IMsgReceive() = default;
};

} // namespace pubdef
} // namespace ui
