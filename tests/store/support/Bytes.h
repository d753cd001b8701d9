#pragma once

// Builds byte fixtures of the store's formats in tests: little-endian int32
// values, UTF-16LE units and raw bytes, concatenated.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

namespace praxel::test {

struct Units {  // UTF-16 code units, written as they are (give the zero unit yourself)
    std::u16string units;
};
struct Raw {
    std::string bytes;
};
using Piece = std::variant<int32_t, Units, Raw>;

// The zero unit that ends a stored wide text.
inline const Raw ZeroUnit{std::string(2, '\0')};

inline std::string Bytes(std::initializer_list<Piece> pieces)
{
    std::string out;
    for (const Piece& piece : pieces) {
        if (const auto* value = std::get_if<int32_t>(&piece)) {
            const auto v = static_cast<uint32_t>(*value);
            for (int shift = 0; shift < 32; shift += 8)
                out.push_back(static_cast<char>((v >> shift) & 0xFF));
        } else if (const auto* text = std::get_if<Units>(&piece)) {
            for (char16_t unit : text->units) {
                out.push_back(static_cast<char>(unit & 0xFF));
                out.push_back(static_cast<char>(unit >> 8));
            }
        } else {
            out += std::get<Raw>(piece).bytes;
        }
    }
    return out;
}

}  // namespace praxel::test
