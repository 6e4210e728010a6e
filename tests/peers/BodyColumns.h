#pragma once

#include <string>
#include <vector>

#include <QByteArray>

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
    bool atEnd() const { return m_pos == int(m_bytes.size()); }

private:
    data::fast::SeriesCodec m_codec;
    data::fast::SeriesCodec::Bytes m_bytes;
    int m_pos = 0;
};

} // namespace kxtest
