#include "protocol/ProtocalHelper.h"

#include "protocol/BaseData.h"
#include "protocol/KickOutResponse.h"
#include "protocol/NetLoginResponseV2.h"
#include "protocol/NetLoginV2.h"
#include "protocol/NetLogoutV2.h"
#include "protocol/QuoterCheckResponse.h"
#include "protocol/QuoterDailyBySectorListChecker.h"
#include "protocol/QuoterDailyBySectorListRequest.h"
#include "protocol/QuoterDailyByStockListChecker.h"
#include "protocol/QuoterDailyByStockListRequest.h"
#include "protocol/QuoterKeyFrameRequest.h"
#include "protocol/QuoterStocklyChecker.h"
#include "protocol/QuoterStocklyRequest.h"
#include "protocol/QuoterUnrequest.h"
#include "protocol/ServerAddressInfo.h"
#include "protocol/ServerAddressRequest.h"

namespace net {
namespace protocal {

namespace {

void enter(ProtocalHelper::Registry &registry, ProtocalHelper *helper)
{
    registry[static_cast<std::uint16_t>(helper->protocolNum() & 0xFFFF)] = helper;
}

// Naming every factory here links every message class into whatever uses the
// registry, static library or not.
ProtocalHelper::Registry buildRegistry()
{
    ProtocalHelper::Registry registry;
    enter(registry, QuoterStocklyRequest::ClazzQuoterStocklyRequest::instance());
    enter(registry, QuoterDailyByStockListRequest::ClazzQuoterDailyByStockListRequest::instance());
    enter(registry, QuoterDailyBySectorListRequest::ClazzQuoterDailyBySectorListRequest::instance());
    enter(registry, QuoterStocklyChecker::ClazzQuoterStocklyChecker::instance());
    enter(registry, QuoterDailyByStockListChecker::ClazzQuoterDailyByStockListChecker::instance());
    enter(registry, QuoterDailyBySectorListChecker::ClazzQuoterDailyBySectorListChecker::instance());
    enter(registry, QuoterUnrequest::ClazzQuoterUnrequest::instance());
    enter(registry, QuoterCheckResponse::ClazzQuoterCheckResponse::instance());
    enter(registry, QuoterKeyFrameRequest::ClazzQuoterKeyFrameRequest::instance());
    enter(registry, NetLoginV2::ClazzNetLoginV2::instance());
    enter(registry, NetLogoutV2::ClazzNetLogoutV2::instance());
    enter(registry, NetLoginResponseV2::ClazzNetLoginResponseV2::instance());
    enter(registry, KickOutResponse::ClazzKickOutResponse::instance());
    enter(registry, ServerAddressRequest::ClazzServerAddressRequest::instance());
    enter(registry, ServerAddressInfo::ClazzServerAddressInfo::instance());
    return registry;
}

} // namespace

ProtocalHelper::~ProtocalHelper() = default;

ProtocalHelper::Registry &ProtocalHelper::mutableRegistry()
{
    // Filled once, thread-safely, on first use; read without a lock afterwards.
    static Registry registry = buildRegistry();
    return registry;
}

const ProtocalHelper::Registry &ProtocalHelper::registry()
{
    return mutableRegistry();
}

void ProtocalHelper::registerClazz(ProtocalHelper *helper)
{
    if (helper)
        enter(mutableRegistry(), helper);
}

ProtocalHelper *ProtocalHelper::forProtocalNum(unsigned short num)
{
    // find, not the subscript: a lookup must never write to the shared map.
    const Registry &all = registry();
    const Registry::const_iterator found = all.find(num);
    if (found == all.end() || !found->second)
        throw "forProtocalNum can't find num!";
    return found->second;
}

} // namespace protocal
} // namespace net
