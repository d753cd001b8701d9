#pragma once
// The benchmarks' clock: wall time on the steady clock.

#include <chrono>
#include <functional>

namespace praxel::bench {

// Wall time since it was made or last restarted.
class Stopwatch {
public:
    void Restart() { start_ = Clock::now(); }
    double Seconds() const { return Elapsed<std::ratio<1>>(); }
    double Milliseconds() const { return Elapsed<std::milli>(); }
    double Microseconds() const { return Elapsed<std::micro>(); }

private:
    using Clock = std::chrono::steady_clock;
    template <class Unit> double Elapsed() const
    {
        return std::chrono::duration<double, Unit>(Clock::now() - start_).count();
    }

    Clock::time_point start_ = Clock::now();
};

// The wall time work takes.
inline double SecondsOf(const std::function<void()>& work)
{
    const Stopwatch watch;
    work();
    return watch.Seconds();
}

inline double MillisecondsOf(const std::function<void()>& work)
{
    const Stopwatch watch;
    work();
    return watch.Milliseconds();
}

}  // namespace praxel::bench
