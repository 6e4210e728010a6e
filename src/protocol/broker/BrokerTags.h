#pragma once

#include <cstdint>

namespace net {
namespace broker {

// A broker value is stored under key = tag | kind: tags are multiples of
// 0x100, the low byte of a key names the kind of its value.
enum BrokerValueKind : std::uint32_t {
    KIND_INT = 1, // int, 4 bytes
    KIND_NONE = 2, // key alone, no value
    KIND_DOUBLE = 3, // double, 8 bytes
    KIND_UCHAR = 4, // unsigned char, 1 byte
    KIND_STRING = 5, // std::string, length + bytes
    KIND_BYTES = 6, // std::vector<unsigned char>, length + bytes
    KIND_INTS = 7 // std::vector<int>, count + integers
};

constexpr std::uint32_t kKindMask = 0xFF;

// The tags this system reads or writes.
namespace tag {
constexpr int COMMAND = 0x5500;
constexpr int EXT_FLAG = 0x1000000;
constexpr int RETURN_CODE = 0x3900;
constexpr int RETURN_MESSAGE = 0x3A00;
constexpr int KEY_TEXT = 0x4600;
constexpr int USER_NUMBER = 0x0000;
constexpr int LOGIN_NUMBER = 0x0800;
constexpr int ACCOUNT_KIND = 0x0B00;
constexpr int ACCOUNT = 0x4500;
constexpr int PASSWORD = 0x0700;
constexpr int NEW_PASSWORD = 0x5600;
constexpr int PASSWORD_KIND = 0x5A00;
constexpr int T0900 = 0x0900;
constexpr int T0E00 = 0x0E00;
constexpr int NEGOTIATE_BYTE = 0x0D00;
constexpr int NEGOTIATE_INT = 0x5F00;
constexpr int INT_5E00 = 0x5E00;
constexpr int TERMINAL_MAC = 0x5200;
constexpr int TERMINAL_IP = 0x5300;
constexpr int TERMINAL_DISK_SERIAL = 0x5400;
constexpr int EXCHANGE_TYPE = 0x1000;
constexpr int T1100 = 0x1100;
constexpr int STOCK_CODE = 0x1200;
constexpr int ORDER_AMOUNT = 0x1300;
constexpr int ORDER_PRICE = 0x1400;
constexpr int ORDER_BYTE = 0x1500;
constexpr int ORDER_DIRECTION = 0x1600;
constexpr int BANK_NUMBER = 0x1700;
constexpr int ENTRUST_FILTER = 0x2000;
constexpr int T2100 = 0x2100;
constexpr int T2200 = 0x2200;
constexpr int T2300 = 0x2300;
constexpr int T3B00 = 0x3B00;
constexpr int QUERY_COUNT = 0x2400;
constexpr int POSITION_STRING = 0x2500;
constexpr int ENTRUST_NUMBER = 0x2700;
constexpr int T4900 = 0x4900;
constexpr int START_DATE = 0x4F00;
constexpr int END_DATE = 0x5000;
constexpr int T6000 = 0x6000;
constexpr int TRANSFER_AMOUNT = 0x7E00;
constexpr int T7F00 = 0x7F00;
constexpr int T8000 = 0x8000;
constexpr int T8200 = 0x8200;
} // namespace tag

// Function numbers carried under tag::COMMAND.
namespace command {
constexpr int NEGOTIATE = 1;
constexpr int TERMINAL_INFO = 2;
constexpr int HEARTBEAT = 3;
constexpr int LOGIN = 200;
constexpr int MODIFY_PASSWORD = 201;
constexpr int LOGOUT = 299;
constexpr int ORDER_CONFIRM = 302;
constexpr int ORDER_REMOVAL = 304;
constexpr int QUERY_ORDER = 401;
constexpr int QUERY_TRANSACTION = 402;
constexpr int QUERY_POSITION = 403;
constexpr int QUERY_FUND = 405;
constexpr int QUERY_STOCK_ACCOUNT = 407;
constexpr int QUERY_HISTORY_TRANSACTION = 411;
constexpr int QUERY_HISTORY_ORDER = 421;
constexpr int BANK_QUERY = 452;
constexpr int FUND_TRANSFER = 500;
constexpr int QUERY_FUND_TRANSFER = 501;
constexpr int QUERY_BANK_BALANCE = 502;
} // namespace command

} // namespace broker
} // namespace net
