#pragma once

// What the round-trip programs report: the time of one round trip and the process's peak
// resident memory, on one line of standard output.

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace bench {

using Clock = std::chrono::steady_clock;

// Prints "<seconds> <peak resident kB>" for a round trip that began at start.
inline void report(Clock::time_point start)
{
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.6f %ld\n", elapsed.count(), usage.ru_maxrss);
}

} // namespace bench
