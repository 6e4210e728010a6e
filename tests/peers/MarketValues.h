#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include <QtGlobal>

namespace data {
namespace fast {
class XmlTemplateParser;
}
} // namespace data

namespace kxpeer {

// The quote values of the synthetic market: functions of the meta's
// definition, the field, the code and the time alone, so whatever the peer
// sends can be computed again by a test.
//
// A series point of a real-time meta moves with the time of day (prices
// continuously, volumes per minute); a point of any other meta per day.
// During the current day a day's value moves with the session: prices by a
// few ticks of their precision about the day's value, volumes and amounts
// grow with the time traded. The increase between two moments is the
// difference of the two values, so an answer plus the increases after it
// always lands on the value at the later moment.
class MarketValues
{
public:
    // The definitions as parsed; a meta they lack has no values.
    explicit MarketValues(boost::shared_ptr<const ::data::fast::XmlTemplateParser> parser);

    // Field ids of a meta in definition order; empty for an unknown meta.
    const std::vector<int> &fieldIds(int meta) const;
    bool hasField(int meta, int field) const;

    // int, double, std::string or a vector of one of them, by the field's
    // category; empty for an unknown field.
    boost::any fieldValue(int meta, int field, const std::string &code, qint32 time) const;
    // A day's value once its session has run to sessionSecond.
    boost::any dayValue(int meta, int field, const std::string &code, qint32 day, int sessionSecond) const;
    // dayValue(to) - dayValue(from) for int and double fields; any other
    // field sends its value at to, which replaces the old one.
    boost::any increase(int meta, int field, const std::string &code, qint32 day, int fromSecond,
                        int toSecond) const;

    // One value per field id 1 .. the meta's largest, each from valueOf(id);
    // ids the meta lacks hold 0.
    template<typename ValueOf> std::vector<boost::any> record(int meta, ValueOf valueOf) const
    {
        const std::vector<int> &ids = fieldIds(meta);
        int count = 0;
        for (int id : ids)
            count = std::max(count, id);
        std::vector<boost::any> values(std::size_t(count), boost::any(0));
        for (int id : ids) {
            if (id > 0)
                values[std::size_t(id - 1)] = valueOf(id);
        }
        return values;
    }

private:
    boost::shared_ptr<const ::data::fast::XmlTemplateParser> m_parser;
    std::map<int, std::vector<int>> m_fieldIds;
    std::vector<int> m_none;
};

} // namespace kxpeer
