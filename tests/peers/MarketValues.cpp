#include "peers/MarketValues.h"

#include <cmath>

#include "data/fast/DataType.h"
#include "data/fast/StructDef.h"
#include "data/fast/XmlTemplateParser.h"
#include "kxlib/KxException.h"

namespace kxpeer {

namespace {

constexpr qint32 kDay = 86400;
// A day's price wanders at most this many ticks either side of its value,
// one wave in about an hour and a half of trading.
constexpr double kWaveTicks = 6.0;
constexpr double kWaveSeconds = 900.0;

quint32 codeHash(const std::string &code)
{
    quint32 hash = 2166136261u;
    for (unsigned char c : code)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

double roundTo(double value, int precision)
{
    const double scale = std::pow(10.0, precision);
    return std::round(value * scale) / scale;
}

double basePrice(quint32 hash)
{
    return 5.0 + double(hash % 9500) / 100.0;
}

// Shares traded since the open: whole lots at a steady rate per code.
qint64 sharesTraded(quint32 hash, int field, int sessionSecond)
{
    const qint64 lotsPerMinute = 5 + qint64((hash + quint32(field)) % 20u);
    return 100 * (qint64(std::max(sessionSecond, 0)) * lotsPerMinute / 60);
}

double priceWave(quint32 hash, int sessionSecond)
{
    return std::round(kWaveTicks * std::sin(double(hash % 628) / 100.0 + sessionSecond / kWaveSeconds));
}

bool fieldType(const ::data::fast::XmlTemplateParser &parser, int meta, int field,
               ::data::fast::DataType &type)
{
    try {
        type = parser.getFieldTypeById(meta, field);
        return true;
    } catch (const kxexception::KxException &) {
        return false;
    }
}

} // namespace

MarketValues::MarketValues(boost::shared_ptr<const ::data::fast::XmlTemplateParser> parser)
    : m_parser(std::move(parser))
{
    for (const ::data::fast::StructDef &def : m_parser->getStructs())
        m_fieldIds[def.getId()] = def.getFieldIds();
}

const std::vector<int> &MarketValues::fieldIds(int meta) const
{
    const auto found = m_fieldIds.find(meta);
    return found == m_fieldIds.end() ? m_none : found->second;
}

bool MarketValues::hasField(int meta, int field) const
{
    const std::vector<int> &ids = fieldIds(meta);
    return std::find(ids.begin(), ids.end(), field) != ids.end();
}

boost::any MarketValues::fieldValue(int meta, int field, const std::string &code, qint32 time) const
{
    ::data::fast::DataType type;
    if (!fieldType(*m_parser, meta, field, type))
        return boost::any();
    const quint32 hash = codeHash(code);
    const bool realTime = ::data::fast::isRealTimeMetaId(meta);
    const qint32 step = realTime ? time / 60 : time / kDay;
    // Within a trading minute the price keeps moving; volumes count per
    // minute.
    const double phase = realTime ? double(time) / 60.0 : double(step);
    const double price
        = roundTo(basePrice(hash) * (1.0 + 0.05 * std::sin(phase * 0.05 + double(hash % 628) / 100.0))
                      * (1.0 + 0.001 * field),
                  2);
    const int volume = int(100 * (1 + (hash % 5000 + quint32(step) * 17u + quint32(field)) % 5000));
    switch (type.category) {
    case ::data::fast::CategoryInt:
        return volume;
    case ::data::fast::CategoryDouble:
        return type.precision == 0 ? std::round(price * volume) : price;
    case ::data::fast::CategoryString:
        return code + "-" + std::to_string(field);
    case ::data::fast::CategoryVectorInt: {
        std::vector<int> ladder;
        for (int i = 0; i < 5; ++i)
            ladder.push_back(volume + i * 100);
        return ladder;
    }
    case ::data::fast::CategoryVectorDouble: {
        std::vector<double> ladder;
        for (int i = 0; i < 5; ++i)
            ladder.push_back(roundTo(price + 0.01 * i, 2));
        return ladder;
    }
    case ::data::fast::CategoryVectorString:
        return std::vector<std::string> {code, "L" + std::to_string(field)};
    default:
        return boost::any();
    }
}

boost::any MarketValues::dayValue(int meta, int field, const std::string &code, qint32 day,
                                  int sessionSecond) const
{
    const boost::any value = fieldValue(meta, field, code, day);
    ::data::fast::DataType type;
    if (value.empty() || !fieldType(*m_parser, meta, field, type))
        return value;
    const quint32 hash = codeHash(code);
    const qint64 shares = sharesTraded(hash, field, sessionSecond);
    if (type.category == ::data::fast::CategoryInt)
        return int(boost::any_cast<int>(value) + shares);
    if (type.category != ::data::fast::CategoryDouble)
        return value;
    const double start = boost::any_cast<double>(value);
    if (type.precision <= 0)
        return start + std::round(double(shares) * basePrice(hash));
    const double tick = std::pow(10.0, -type.precision);
    const double moved = (priceWave(hash, sessionSecond) - priceWave(hash, 0)) * tick;
    return roundTo(start + moved, type.precision);
}

boost::any MarketValues::increase(int meta, int field, const std::string &code, qint32 day, int fromSecond,
                                  int toSecond) const
{
    const boost::any to = dayValue(meta, field, code, day, toSecond);
    ::data::fast::DataType type;
    if (to.empty() || !fieldType(*m_parser, meta, field, type))
        return to;
    const boost::any from = dayValue(meta, field, code, day, fromSecond);
    if (type.category == ::data::fast::CategoryInt)
        return boost::any_cast<int>(to) - boost::any_cast<int>(from);
    if (type.category == ::data::fast::CategoryDouble)
        return roundTo(boost::any_cast<double>(to) - boost::any_cast<double>(from),
                       std::max(type.precision, 0));
    return to;
}

} // namespace kxpeer
