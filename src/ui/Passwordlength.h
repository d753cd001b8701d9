#pragma once

namespace praxel {

// The longest password any box of the program takes, at login and where a
// password is set, so that every password that can be set can be typed.
inline constexpr int kPasswordMaxLength = 16;

}  // namespace praxel
