#pragma once

#include <QString>

namespace client2 {
namespace update {

// One update server as the server list names it.
struct KxEndpoint
{
    QString ip;
    // -1 until read from the list; 0 when the list gives no number.
    int port = -1;
    QString name;
};

} // namespace update
} // namespace client2
