// Decoding of TKxTime values.

#include "foundation/Kxtime.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <array>
#include <cmath>
#include <limits>

using namespace praxel;

namespace {

using Parts = std::array<std::uint16_t, 7>;

// The order is year, month, day, hour, minute, second, millisecond, so the results can be compared
// as one array.
Parts Decode(const TKxTime& time)
{
    Parts p{};
    time.DecodeDateTime(p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
    return p;
}

TEST(TKxTimeTest, DecodesDatesAndTimes)
{
    // The whole part counts days from 1899-12-30 and the fraction is the time of day, counted
    // forward even below zero: -1.25 is day -1, 1899-12-29, at 0.25 * 24 = 6 hours. Values outside
    // years 1 to 9999, and NaN, give seven zeros.
    const struct {
        double value;
        Parts parts;
    } cases[] = {
        {0, {1899, 12, 30, 0, 0, 0, 0}},
        {1.5, {1899, 12, 31, 12, 0, 0, 0}},
        {2, {1900, 1, 1, 0, 0, 0, 0}},
        {36526.75, {2000, 1, 1, 18, 0, 0, 0}},
        {45658 + (13 * 3600 + 4 * 60 + 5.678) / 86400, {2025, 1, 1, 13, 4, 5, 678}},
        {-1.25, {1899, 12, 29, 6, 0, 0, 0}},
        {-693593, {1, 1, 1, 0, 0, 0, 0}},
        {2958465.5, {9999, 12, 31, 12, 0, 0, 0}},
        {0.9999999999, {1899, 12, 31, 0, 0, 0, 0}}, // rounds up to the next midnight
        {-694000, {0, 0, 0, 0, 0, 0, 0}},
        {1e300, {0, 0, 0, 0, 0, 0, 0}},
        {std::numeric_limits<double>::quiet_NaN(), {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(TKxTime(c.value)), c.parts) << c.value;
}

TEST(TKxTimeTest, ValueOfALocalDateTimeDecodesBackToIt)
{
    const struct {
        QDateTime local;
        double value;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0},
        {QDateTime(QDate(1900, 1, 1), QTime(18, 0)), 2.75},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(1, 1, 1), QTime(0, 0)), -693593},
        {QDateTime(QDate(2025, 1, 1), QTime(13, 4, 5, 678)),
         45658 + (13 * 3600 + 4 * 60 + 5.678) / 86400},
    };
    // Checks both directions, so encoder and decoder must treat the fraction of a negative value
    // alike.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(DateTimeValue(c.local), c.value) << c.value;
        const Parts p = Decode(TKxTime(DateTimeValue(c.local)));
        EXPECT_EQ(QDateTime(QDate(p[0], p[1], p[2]), QTime(p[3], p[4], p[5], p[6])), c.local)
            << c.value;
    }
}

TEST(TKxTimeTest, NowAndValueAccess)
{
    const QDateTime before = QDateTime::currentDateTime();
    const TKxTime now;
    const Parts p = Decode(now);
    const QDateTime decoded(QDate(p[0], p[1], p[2]), QTime(p[3], p[4], p[5], p[6]));
    // Some time passes between the two clock readings, so up to two seconds of difference is
    // accepted.
    EXPECT_LE(std::abs(before.msecsTo(decoded)), 2000);

    TKxTime time(1.5);
    EXPECT_EQ(time.Value(), 1.5);
    time.SetValue(-2.75);
    EXPECT_EQ(time.Value(), -2.75);
    // Day -2 is 1899-12-28, and 0.75 of a day is 18 hours.
    EXPECT_EQ(Decode(time), (Parts{1899, 12, 28, 18, 0, 0, 0}));
}

} // namespace
