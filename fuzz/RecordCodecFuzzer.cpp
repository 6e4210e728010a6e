// The byte records of the quote store, read back from the store file: the
// day-bar and intraday entries over every value type, and the series key.
//
// Input: a selector byte naming the record kind, then the record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "data/cache/TDailyEntry.h"
#include "data/cache/TStocklyEntry.h"
#include "data/cache/TStocklyKey.h"

namespace {

using namespace client2::data;

template<typename Record> RecordBytes encoded(const Record &record)
{
    RecordBytes bytes;
    std::int32_t pos = 0;
    record.encode(bytes, pos);
    if (static_cast<std::size_t>(pos) != bytes.size())
        std::abort();
    return bytes;
}

// A record that decoded stays inside its bytes, and what it holds encodes
// into bytes that decode to the same record.
template<typename Record> void run(const RecordBytes &bytes)
{
    Record record;
    std::int32_t pos = 0;
    if (!record.decode(bytes, pos))
        return;
    if (pos < 0 || static_cast<std::size_t>(pos) > bytes.size())
        std::abort();
    const RecordBytes once = encoded(record);
    Record back;
    std::int32_t backPos = 0;
    if (!back.decode(once, backPos) || static_cast<std::size_t>(backPos) != once.size())
        std::abort();
    if (encoded(back) != once)
        std::abort();
}

template<typename T> void runEntries(bool daily, const RecordBytes &bytes)
{
    if (daily)
        run<TDailyEntry<T>>(bytes);
    else
        run<TStocklyEntry<T>>(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kxfuzz::FuzzInput input(data, size);
    const std::uint8_t selector = input.takeByte();
    const std::vector<unsigned char> rest = input.rest();
    const RecordBytes bytes(rest.begin(), rest.end());
    const bool daily = selector & 1;
    switch ((selector >> 1) % 7) {
    case 0:
        runEntries<std::int32_t>(daily, bytes);
        break;
    case 1:
        runEntries<double>(daily, bytes);
        break;
    case 2:
        runEntries<std::string>(daily, bytes);
        break;
    case 3:
        runEntries<std::vector<std::int32_t>>(daily, bytes);
        break;
    case 4:
        runEntries<std::vector<double>>(daily, bytes);
        break;
    case 5:
        runEntries<std::vector<std::string>>(daily, bytes);
        break;
    default:
        run<TStocklyKey>(bytes);
        break;
    }
    return 0;
}
