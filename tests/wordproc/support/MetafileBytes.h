#pragma once
// Two small metafiles for tests and fuzz seeds, written byte by byte (not with the engine).
// Both are one inch square (96 by 96 pixels at their natural size) on white:
// - the WMF fills its top-left quarter red with a rectangle and its bottom-right quarter
//   with a blue bitmap (META_STRETCHDIB), and writes a line of text;
// - the EMF fills its top-left quarter green with a polygon and its bottom-right quarter
//   with a blue bitmap (EMR_STRETCHDIBITS), and writes a line of text.

#include <string>

namespace praxel::test {

std::string SmallWmf();
std::string SmallEmf();

}  // namespace praxel::test
