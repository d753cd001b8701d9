#pragma once
// One date-time value: the whole part counts days since 30 December 1899, the
// fraction is the time of day. Before that day the whole part is negative and
// the fraction still counts forward from midnight (-1.25 is 29 December 1899,
// 06:00).

#include <cstdint>

class QDateTime;

namespace praxel {

// The date-time value of a local date and time.
double DateTimeValue(const QDateTime& local);

class TKxTime {
public:
    // The current local date and time.
    TKxTime();
    explicit TKxTime(double dateTime);

    // Splits the value into its calendar date and time of day; the time is
    // rounded to the millisecond. A value outside the years 1 to 9999 gives
    // all parts 0.
    void DecodeDateTime(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day,
                        std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
                        std::uint16_t& millisecond) const;

    double Value() const { return value; }
    void SetValue(double dateTime) { value = dateTime; }

private:
    double value;
};

} // namespace praxel
