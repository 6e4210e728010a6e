/*
 * Picks a hardware address to report for this machine. firstAdapterAddress asks the installed
 * lister for the adapters, or Qt when none is installed, and copies out the first address that
 * fits. The lister is shared state: setAdapterLister writes it and firstAdapterAddress reads it,
 * both under the same mutex.
 */
#include "platform/AdapterAddress.h"

#include <algorithm>
#include <mutex>

#include <QNetworkInterface>
#include <QStringList>

namespace platform {

namespace {

std::mutex &listerMutex()
{
    static std::mutex mutex;
    return mutex;
}

AdapterLister &installedLister()
{
    static AdapterLister lister;
    return lister;
}

// Qt gives the address as "AA:BB:..."; anything that is not colon-separated
// hexadecimal bytes reads as no address.
std::vector<unsigned char> parseHardwareAddress(const QString &text)
{
    std::vector<unsigned char> bytes;
    if (text.isEmpty())
        return bytes;
    for (const QString &part : text.split(QLatin1Char(':'))) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        // The length check refuses what toUInt alone would take: "0A" gives 10, but a lone "A"
        // discards the whole address, not just that byte.
        if (!ok || part.size() != 2 || value > 0xFF)
            return {};
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return bytes;
}

} // namespace

std::vector<NetworkAdapter> systemAdapters()
{
    std::vector<NetworkAdapter> adapters;
    for (const QNetworkInterface &entry : QNetworkInterface::allInterfaces()) {
        NetworkAdapter adapter;
        adapter.loopback = entry.flags().testFlag(QNetworkInterface::IsLoopBack)
            || entry.type() == QNetworkInterface::Loopback;
        adapter.hardwareAddress = parseHardwareAddress(entry.hardwareAddress());
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

void setAdapterLister(AdapterLister lister)
{
    std::lock_guard<std::mutex> lock(listerMutex());
    installedLister() = std::move(lister);
}

bool firstAdapterAddress(std::array<unsigned char, 6> &address)
{
    AdapterLister lister;
    {
        // The lister is copied under the lock and called after it is let go, so a slow lister
        // blocks nobody and may itself call setAdapterLister without deadlock.
        std::lock_guard<std::mutex> lock(listerMutex());
        lister = installedLister();
    }
    const std::vector<NetworkAdapter> adapters = lister ? lister() : systemAdapters();
    for (const NetworkAdapter &adapter : adapters) {
        // Adapters without a six-byte address (tunnels, some virtual links)
        // have nothing to report and are passed over.
        if (adapter.loopback || adapter.hardwareAddress.size() != address.size())
            continue;
        // The size test above makes this copy fill address exactly.
        std::copy(adapter.hardwareAddress.begin(), adapter.hardwareAddress.end(), address.begin());
        return true;
    }
    return false;
}

} // namespace platform
