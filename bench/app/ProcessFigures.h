#pragma once

// What another process holds and how busy it is, from /proc.
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QThread>
#include <QtGlobal>

namespace kxbench {

// A process's memory as its smaps_rollup sums it, in bytes: resident,
// proportional (the shared pages divided among their sharers) and anonymous
// (the heap and the stacks, not the files mapped).
struct Resident
{
    double rss = 0;
    double pss = 0;
    double anonymous = 0;
};

inline Resident residentOf(qint64 pid)
{
    Resident resident;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        std::istringstream fields(line);
        std::string name;
        double kilobytes = 0;
        if (!(fields >> name >> kilobytes))
            continue;
        if (name == "Rss:")
            resident.rss = kilobytes * 1024;
        else if (name == "Pss:")
            resident.pss = kilobytes * 1024;
        else if (name == "Anonymous:")
            resident.anonymous = kilobytes * 1024;
    }
    return resident;
}

// The processor time a process has used, user and system, in clock ticks;
// -1 when it is gone.
inline long long cpuTicksOf(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return -1;
    // The fields after the program's name, which may hold blanks: state is
    // the third field, utime and stime the 14th and 15th.
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::vector<std::string> values;
    for (std::string value; fields >> value && values.size() < 13;)
        values.push_back(value);
    return values.size() < 13 ? -1 : std::stoll(values[11]) + std::stoll(values[12]);
}

// Until the processes have done what reached them: together they use at
// most a tick of processor time in each of several windows in a row (a
// clock on the screen may tick meanwhile). False when they do not settle
// within the time, or one is gone.
inline bool waitQuiet(std::initializer_list<qint64> pids, int timeoutMs)
{
    constexpr int kWindowMs = 150;
    constexpr int kWindows = 3;
    const auto ticks = [&] {
        long long sum = 0;
        for (const qint64 pid : pids) {
            const long long used = cpuTicksOf(pid);
            if (used < 0)
                return -1LL;
            sum += used;
        }
        return sum;
    };
    QElapsedTimer elapsed;
    elapsed.start();
    long long before = ticks();
    int quiet = 0;
    while (before >= 0 && quiet < kWindows) {
        if (elapsed.hasExpired(timeoutMs))
            return false;
        QThread::msleep(kWindowMs);
        const long long now = ticks();
        quiet = now >= 0 && now - before <= 1 ? quiet + 1 : 0;
        before = now;
    }
    return before >= 0;
}

} // namespace kxbench
