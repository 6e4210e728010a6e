#pragma once

#include <array>
#include <functional>
#include <vector>

namespace platform {

// One network adapter as the hardware-address lookup sees it.
struct NetworkAdapter
{
    bool loopback = false;
    std::vector<unsigned char> hardwareAddress;
};

using AdapterLister = std::function<std::vector<NetworkAdapter>()>;

// The machine's adapters in the system's order (QNetworkInterface).
std::vector<NetworkAdapter> systemAdapters();

// Replaces the adapter enumeration, for tests; an empty function restores
// the system's. Safe from any thread.
void setAdapterLister(AdapterLister lister);

// Stand-in for the NetBIOS adapter status: the six-byte hardware address of
// the first non-loopback adapter that has one. False when there is none.
bool firstAdapterAddress(std::array<unsigned char, 6> &address);

} // namespace platform
