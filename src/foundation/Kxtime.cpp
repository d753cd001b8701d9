/*
 * Converts between local date-times and day numbers. The fraction is a magnitude added away from
 * zero, so DecodeDateTime truncates the value and takes the absolute fraction, which undoes
 * DateTimeValue on either side of the epoch.
 */
#include "foundation/Kxtime.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace praxel {

namespace {

constexpr std::int64_t kMsecsPerDay = 86'400'000;
// Days from 30 December 1899 to 1 January of year 1 and to 31 December 9999.
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958465;

QDate Epoch() { return QDate(1899, 12, 30); }

} // namespace

double DateTimeValue(const QDateTime& local)
{
    const auto days = static_cast<double>(Epoch().daysTo(local.date()));
    const double fraction = static_cast<double>(local.time().msecsSinceStartOfDay()) / kMsecsPerDay;
    // 18:00 on the day two days before the epoch gives -2 - 0.75 = -2.75.
    return days >= 0 ? days + fraction : days - fraction; // the fraction counts from midnight
}

TKxTime::TKxTime() : value(DateTimeValue(QDateTime::currentDateTime())) {}

TKxTime::TKxTime(double dateTime) : value(dateTime) {}

void TKxTime::DecodeDateTime(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day,
                             std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
                             std::uint16_t& millisecond) const
{
    year = month = day = hour = minute = second = millisecond = 0;
    // NaN would slip through both range comparisons, hence the isfinite test; the + 1 admits the
    // times of day within the last day.
    if (!std::isfinite(value) || value < kFirstDay || value >= kLastDay + 1)
        return;
    const double whole = std::trunc(value);
    auto days = static_cast<std::int64_t>(whole);
    auto msecs = std::llround(std::fabs(value - whole) * kMsecsPerDay);
    // For example, 1.9999999999 rounds to 86400000 ms and becomes day 2 at 00:00.
    if (msecs >= kMsecsPerDay) { // rounded up to midnight: the next calendar day
        msecs -= kMsecsPerDay;
        ++days;
    }
    const QDate date = Epoch().addDays(days);
    // The carry above can step past the end of year 9999.
    if (date.year() < 1 || date.year() > 9999)
        return;
    year = static_cast<std::uint16_t>(date.year());
    month = static_cast<std::uint16_t>(date.month());
    day = static_cast<std::uint16_t>(date.day());
    hour = static_cast<std::uint16_t>(msecs / 3'600'000);
    minute = static_cast<std::uint16_t>(msecs / 60'000 % 60);
    second = static_cast<std::uint16_t>(msecs / 1000 % 60);
    millisecond = static_cast<std::uint16_t>(msecs % 1000);
}

} // namespace praxel
