#include "support/MetafileBytes.h"

#include <cstdint>
#include <initializer_list>

namespace praxel::test {

namespace {

void Put16(std::string& out, int value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::int64_t value)
{
    Put16(out, static_cast<int>(value & 0xFFFF));
    Put16(out, static_cast<int>((value >> 16) & 0xFFFF));
}

// A 2 by 2 bitmap, 24 bits a pixel, every pixel blue: its info header, then its bits.
std::string BlueDibInfo()
{
    std::string info;
    for (const std::int64_t value : {40, 2, 2})
        Put32(info, value);
    Put16(info, 1);
    Put16(info, 24);
    for (int i = 0; i < 6; ++i)
        Put32(info, 0);
    return info;
}

std::string BlueDibBits()
{
    const std::string row = std::string("\xFF\x00\x00\xFF\x00\x00", 6) + std::string(2, '\0');
    return row + row;
}

// One WMF record: its size in 16-bit words, its function, its parameters and a tail.
void WmfRecord(std::string& out, int function, std::initializer_list<int> params, const std::string& tail = {})
{
    Put32(out, 3 + static_cast<std::int64_t>(params.size()) + static_cast<std::int64_t>(tail.size() + 1) / 2);
    Put16(out, function);
    for (const int param : params)
        Put16(out, param);
    out += tail;
    if (tail.size() % 2)
        out += '\0';
}

void EmfRecord(std::string& out, std::uint32_t type, const std::string& body)
{
    Put32(out, type);
    Put32(out, 8 + static_cast<std::int64_t>(body.size()));
    out += body;
}

std::string Ints(std::initializer_list<std::int64_t> values)
{
    std::string out;
    for (const std::int64_t value : values)
        Put32(out, value);
    return out;
}

}  // namespace

std::string SmallWmf()
{
    std::string records;
    WmfRecord(records, 0x020B, {0, 0});        // window origin (y, x)
    WmfRecord(records, 0x020C, {1440, 1440});  // window extent (y, x)
    WmfRecord(records, 0x02FC, {0, 0x00FF, 0x0000, 0});  // solid red brush -> object 0
    WmfRecord(records, 0x012D, {0});
    WmfRecord(records, 0x02FA, {5, 0, 0, 0, 0});  // null pen -> object 1
    WmfRecord(records, 0x012D, {1});
    WmfRecord(records, 0x041B, {720, 720, 0, 0});  // rectangle (bottom, right, top, left)
    // STRETCHDIB: rop, usage, source h, w, y, x, destination h, w, y, x, then the bitmap.
    WmfRecord(records, 0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 720, 720, 720, 720}, BlueDibInfo() + BlueDibBits());
    WmfRecord(records, 0x02FB, {-160, 0, 0, 0, 400, 0, 0, 0, 0}, std::string("Arial\0\0\0", 8));  // font -> 2
    WmfRecord(records, 0x012D, {2});
    std::string text = "Hi";
    Put16(text, 1300);  // y, then x
    Put16(text, 900);
    WmfRecord(records, 0x0521, {2}, text);
    WmfRecord(records, 0x0000, {});

    std::string out;
    Put32(out, 0x9AC6CDD7);
    Put16(out, 0);
    for (const int value : {0, 0, 1440, 1440})
        Put16(out, value);
    Put16(out, 1440);  // units per inch
    Put32(out, 0);
    Put16(out, 0);  // checksum, not checked by readers
    Put16(out, 1);
    Put16(out, 9);
    Put16(out, 0x0300);
    Put32(out, static_cast<std::int64_t>(9 + records.size() / 2));
    Put16(out, 3);
    Put32(out, 0);
    Put16(out, 0);
    return out + records;
}

std::string SmallEmf()
{
    std::string records;
    EmfRecord(records, 39, Ints({1, 0, 0x0000FF00, 0}));  // solid green brush -> handle 1
    EmfRecord(records, 37, Ints({1}));
    EmfRecord(records, 37, Ints({0x80000008}));  // stock null pen
    EmfRecord(records, 3, Ints({0, 0, 48, 48, 4, 0, 0, 48, 0, 48, 48, 0, 48}));  // polygon
    const std::string info = BlueDibInfo();
    const std::string bits = BlueDibBits();
    // STRETCHDIBITS: bounds, destination x y, source x y cx cy, offsets and sizes of the
    // bitmap's info and bits, usage, rop, destination cx cy; then the info and the bits.
    EmfRecord(records, 81, Ints({48, 48, 96, 96, 48, 48, 0, 0, 2, 2, 80, static_cast<std::int64_t>(info.size()),
                                 80 + static_cast<std::int64_t>(info.size()), static_cast<std::int64_t>(bits.size()), 0,
                                 0x00CC0020, 48, 48}) + info + bits);
    // EXTTEXTOUTW: bounds, graphics mode, scales, reference (4, 80), 4 characters at
    // offset 76, options, rectangle, no advances; then the characters.
    std::string text = Ints({0, 0, 96, 96, 1, 0, 0, 4, 80, 4, 76, 0, 0, 0, 0, 0, 0});
    text += std::string("T\0e\0x\0t\0", 8);
    EmfRecord(records, 84, text);
    EmfRecord(records, 14, Ints({0, 0, 0}));

    std::string header;
    Put32(header, 1);
    Put32(header, 108);
    header += Ints({0, 0, 95, 95, 0, 0, 2540, 2540, 0x464D4520, 0x10000});
    Put32(header, 108 + static_cast<std::int64_t>(records.size()));
    Put32(header, 7);  // records
    Put16(header, 2);  // handles
    Put16(header, 0);
    header += Ints({0, 0, 0, 960, 960, 254, 254, 0, 0, 0});
    header.resize(108, '\0');
    return header + records;
}

}  // namespace praxel::test
