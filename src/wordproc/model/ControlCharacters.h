#pragma once
// The characters by which a story's text stands for what is not plain text: marks, breaks,
// fields and objects, as callers read them in a range's text and write them into it.

namespace praxel::wordproc::model::control {

inline constexpr char16_t kPicture = 1;            // a drawing, picture or embedded object
inline constexpr char16_t kNoteReference = 2;      // a footnote or endnote mark
inline constexpr char16_t kCommentReference = 5;
inline constexpr char16_t kCellEnd = 7;            // '\a': the end of a cell or a row
inline constexpr char16_t kTab = 9;
inline constexpr char16_t kLineBreak = 11;         // '\v'
inline constexpr char16_t kPageBreak = 12;         // '\f'
inline constexpr char16_t kParagraphMark = 13;     // '\r'
inline constexpr char16_t kColumnBreak = 14;
inline constexpr char16_t kFieldBegin = 19;
inline constexpr char16_t kFieldSeparator = 20;    // between a field's code and its result
inline constexpr char16_t kFieldEnd = 21;
inline constexpr char16_t kNonBreakingHyphen = 30;
inline constexpr char16_t kOptionalHyphen = 31;

}  // namespace praxel::wordproc::model::control
