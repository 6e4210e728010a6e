#pragma once

#include <vector>

#include <QVariant>
#include <QVariantList>

// Sums of money-flow lists and small operations on the containers that the
// panels and charts keep.
namespace utils {

// Elements above 0 into positive, the others (0 too) into negative.
void sumPositiveNegative(const std::vector<double> &values, double &positive, double &negative);
// a[i] - b[i] above 0 into up, the others into down, as far as both reach.
void sumDifferenceUpDown(const std::vector<double> &a, const std::vector<double> &b, double &up,
                         double &down);

std::vector<int> makeIntTriple(int x, int y, int z);
std::vector<int> makeIndexSequence(int n);

// Removes and returns the first element equal to item; an empty pointer
// when there is none.
template<typename Pointer> Pointer takeFromList(std::vector<Pointer> &list, const Pointer &item)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == item) {
            Pointer taken = *it;
            list.erase(it);
            return taken;
        }
    }
    return Pointer();
}

// The position of the first request whose isRequestId accepts the id; -1.
template<typename Pointer> int indexOfAccepting(const std::vector<Pointer> &requests, int id)
{
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (requests[i] && requests[i]->isRequestId(id))
            return static_cast<int>(i);
    }
    return -1;
}

// Walks the groups in key order; at the first holder whose requests
// (requestsOf(holder)) accept the id, writes holder and key and returns the
// position; -1, outputs untouched, when none does.
template<typename Map, typename RequestsOf>
int findAcceptingInGroups(const Map &groups, int id, typename Map::mapped_type &holder, int &key,
                          RequestsOf requestsOf)
{
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const auto &group = it->second;
        if (!group)
            continue;
        const int position = indexOfAccepting(requestsOf(group), id);
        if (position >= 0) {
            holder = group;
            key = it->first;
            return position;
        }
    }
    return -1;
}

// The smallest key from 0 to 9999 the map does not hold; -1 when all are.
template<typename Map> int findFreeKey(const Map &map)
{
    for (int key = 0; key < 10000; ++key) {
        if (map.find(key) == map.end())
            return key;
    }
    return -1;
}

// The element step places from the first key; past the end wraps to the
// first element, before the start to the last.
bool stepInList(const std::vector<int> &list, int key, int step, int &out);
// first[i], else second[j], else an invalid variant.
QVariant pickVariant(const QVariantList &first, const QVariantList &second, int i, int j);
// Appends a bool, int, unsigned or double, or every element of a
// std::vector<double> or std::vector<int>; false for anything else.
bool appendVariantNumbers(const QVariant &variant, std::vector<double> &out);
bool appendVariantListNumbers(const QVariantList &variants, std::vector<double> &out);
void replaceBits(int &word, int clearMask, int setMask);

} // namespace utils
