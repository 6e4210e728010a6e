/*
 * Makes signal argument types known to Qt, without which a queued connection cannot store them.
 */
#include "net/KxNetMetaTypes.h"

#include <string>
#include <vector>

#include <QMetaType>

#include "kxlib/MonitorMsg.h"

namespace client2 {
namespace net {

void registerNetMetaTypes()
{
    qRegisterMetaType<std::vector<quint8>>("std::vector<quint8>");
    // Same C++ type as above, but queued signals look types up by their spelling.
    qRegisterMetaType<std::vector<unsigned char>>("std::vector<unsigned char>");
    qRegisterMetaType<std::vector<qint32>>("std::vector<qint32>");
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<monitor::MonitorMsg>("monitor::MonitorMsg");
}

} // namespace net
} // namespace client2
