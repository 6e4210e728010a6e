/*
 * Adds up lists of numbers, steps through integer lists and turns variants into plain doubles. The
 * functions keep no state between calls, apart from the two type ids that appendVariantNumbers
 * remembers. appendVariantListNumbers hands its variants one by one to appendVariantNumbers, and
 * both add to what the caller's vector already holds, while the two sum functions reset their
 * outputs first.
 */
#include "ui/manager/CollectionUtils.h"

#include <algorithm>

#include <QMetaType>

namespace utils {

void sumPositiveNegative(const std::vector<double> &values, double &positive, double &negative)
{
    positive = 0;
    negative = 0;
    for (const double value : values) {
        if (value > 0)
            positive += value;
        else
            negative += value;
    }
}

void sumDifferenceUpDown(const std::vector<double> &a, const std::vector<double> &b, double &up, double &down)
{
    up = 0;
    down = 0;
    const std::size_t count = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < count; ++i) {
        const double difference = a[i] - b[i];
        if (difference > 0)
            up += difference;
        else
            down += difference;
    }
}

std::vector<int> makeIntTriple(int x, int y, int z)
{
    return {x, y, z};
}

std::vector<int> makeIndexSequence(int n)
{
    std::vector<int> sequence;
    for (int i = 0; i < n; ++i)
        sequence.push_back(i);
    return sequence;
}

bool stepInList(const std::vector<int> &list, int key, int step, int &out)
{
    const auto found = std::find(list.begin(), list.end(), key);
    if (found == list.end())
        return false;
    const long long size = static_cast<long long>(list.size());
    // The sum is done in 64 bits, so a large step cannot overflow. The wrap is not a modulo: with
    // {10, 20, 30}, key 30 and step 1 give j = 3 and so 10, and key 10 with step -5 gives 30. A
    // found key means the list is not empty, so size - 1 is a valid index.
    long long j = (found - list.begin()) + static_cast<long long>(step);
    if (j >= size)
        j = 0;
    else if (j < 0)
        j = size - 1;
    out = list[static_cast<std::size_t>(j)];
    return true;
}

QVariant pickVariant(const QVariantList &first, const QVariantList &second, int i, int j)
{
    // As unsigned, a negative index becomes a huge number, so this one comparison rejects both -1
    // and an index past the end.
    if (static_cast<unsigned>(i) < static_cast<unsigned>(first.size()))
        return first.at(i);
    if (static_cast<unsigned>(j) < static_cast<unsigned>(second.size()))
        return second.at(j);
    return QVariant();
}

bool appendVariantNumbers(const QVariant &variant, std::vector<double> &out)
{
    // The ids under which the vectors are registered, looked up until found.
    static int doubleVectorType = QMetaType::UnknownType;
    static int intVectorType = QMetaType::UnknownType;
    if (doubleVectorType == QMetaType::UnknownType)
        doubleVectorType = QMetaType::type("std::vector<double>");
    if (intVectorType == QMetaType::UnknownType)
        intVectorType = QMetaType::type("std::vector<int>");

    const int type = variant.userType();
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
        out.push_back(variant.toDouble());
        return true;
    default:
        break;
    }
    // An unregistered vector type leaves its id at UnknownType, which is also the type of an
    // invalid variant. Without the first test such a variant would match and its data would be
    // read as a vector.
    if (type != QMetaType::UnknownType && type == doubleVectorType) {
        const auto *values = static_cast<const std::vector<double> *>(variant.constData());
        out.insert(out.end(), values->begin(), values->end());
        return true;
    }
    if (type != QMetaType::UnknownType && type == intVectorType) {
        const auto *values = static_cast<const std::vector<int> *>(variant.constData());
        for (const int value : *values)
            out.push_back(value);
        return true;
    }
    return false;
}

bool appendVariantListNumbers(const QVariantList &variants, std::vector<double> &out)
{
    for (const QVariant &variant : variants) {
        // Stops at the first variant that is not numeric; the numbers appended before it stay in
        // out.
        if (!appendVariantNumbers(variant, out))
            return false;
    }
    return true;
}

void replaceBits(int &word, int clearMask, int setMask)
{
    // Clearing comes first, so a bit in both masks ends up set: word 15, clearMask 6 and setMask 2
    // give 9 | 2 = 11.
    word = (word & ~clearMask) | setMask;
}

} // namespace utils
