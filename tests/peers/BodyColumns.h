#pragma once

#include <string>
#include <vector>

#include <QByteArray>

#include "data/fast/DataType.h"
#include "data/fast/SeriesCodec.h"

namespace kxtest {

// Reads the columns of an answer or push body one after the other, with the
// foundation's column codec; a column that does not decode fails the read.
class BodyColumns
{
public:
    explicit BodyColumns(const QByteArray &body)
        : m_bytes(body.begin(), body.end())
    {
    }

    bool codes(std::vector<std::string> &out) { return m_codec.readStringVector(m_bytes, m_pos, out); }
    bool ints(std::vector<int> &out, int unit, int precision = 0)
    {
        return m_codec.decodeIntSeries(m_bytes, m_pos, out, unit, precision);
    }
    bool doubles(std::vector<double> &out, int unit, int precision)
    {
        return m_codec.decodeDoubleSeries(m_bytes, m_pos, out, unit, precision);
    }
    // A number column of the field's type, each value a list: one number for
    // a plain field, the levels for a vector.
    bool numbers(std::vector<std::vector<double>> &out, const data::fast::DataType &type)
    {
        out.clear();
        if (type.category == data::fast::CategoryVectorInt
            || type.category == data::fast::CategoryVectorDouble) {
            if (type.category == data::fast::CategoryVectorDouble)
                return m_codec.decodeDoubleSeriesList(m_bytes, m_pos, out, type.unit, type.precision);
            std::vector<std::vector<int>> lists;
            if (!m_codec.decodeIntSeriesList(m_bytes, m_pos, lists, type.unit, type.precision))
                return false;
            for (const std::vector<int> &list : lists)
                out.emplace_back(list.begin(), list.end());
            return true;
        }
        std::vector<double> plain;
        if (type.category == data::fast::CategoryDouble) {
            if (!m_codec.decodeDoubleSeries(m_bytes, m_pos, plain, type.unit, type.precision))
                return false;
        } else {
            std::vector<int> counts;
            if (type.category != data::fast::CategoryInt
                || !m_codec.decodeIntSeries(m_bytes, m_pos, counts, type.unit, type.precision))
                return false;
            plain.assign(counts.begin(), counts.end());
        }
        for (double value : plain)
            out.push_back({value});
        return true;
    }
    bool atEnd() const { return m_pos == int(m_bytes.size()); }

private:
    data::fast::SeriesCodec m_codec;
    data::fast::SeriesCodec::Bytes m_bytes;
    int m_pos = 0;
};

} // namespace kxtest
