#pragma once

namespace client2 {
namespace net {

// Registers, by the names the signals use, the types that the network
// clients carry in queued signals: std::vector<quint8>, std::vector<qint32>,
// std::string and monitor::MonitorMsg. Registration by name needs no
// Q_DECLARE_METATYPE, so other libraries may declare these types themselves.
void registerNetMetaTypes();

} // namespace net
} // namespace client2
