#pragma once
// Reads a fuzz input as a recipe: small numbers and pieces of text that a
// target builds well-formed data from (lengths that match, records a writer
// of the program makes), so that the fuzzer's changes reach what lies behind
// the lengths and headers instead of being refused by them. Reading past the
// end gives zeros and empty pieces.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace praxel::fuzz {

class TRecipe {
public:
    explicit TRecipe(std::string_view input) : input_(input) {}

    bool Done() const { return input_.empty(); }

    std::uint8_t Byte()
    {
        if (input_.empty())
            return 0;
        const auto value = static_cast<std::uint8_t>(input_.front());
        input_.remove_prefix(1);
        return value;
    }

    // Four bytes, little-endian.
    std::int32_t Int32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t{Byte()} << (8 * i);
        return static_cast<std::int32_t>(value);
    }

    // A number that is usually small but now and then one of the edges
    // readers get wrong: negative, zero, 2^31 - 1, or beyond 32 bits.
    std::int64_t Id()
    {
        switch (Byte() % 8) {
        case 0:
            return -1 - Byte();
        case 1:
            return 2147483647 - Byte() % 4;
        case 2:
            return (std::int64_t{1} << 32) + Byte();
        default:
            return Byte() % 16;
        }
    }

    // A piece of up to maxLength bytes, its length taken from the recipe.
    std::string_view Piece(std::size_t maxLength)
    {
        const std::size_t length = std::min<std::size_t>({Byte() % (maxLength + 1), input_.size()});
        const std::string_view piece = input_.substr(0, length);
        input_.remove_prefix(length);
        return piece;
    }

    std::string_view Rest()
    {
        const std::string_view rest = input_;
        input_ = {};
        return rest;
    }

private:
    std::string_view input_;
};

}  // namespace praxel::fuzz
