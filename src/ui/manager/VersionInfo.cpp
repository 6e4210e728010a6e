#include "ui/manager/VersionInfo.h"

namespace utils {

namespace {

const char kClientVersion[] = "0.7.0";

} // namespace

QString getClientVersion()
{
    return QString::fromLatin1(kClientVersion);
}

} // namespace utils
