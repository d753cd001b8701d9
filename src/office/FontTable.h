#pragma once
// Which installed font family draws each font name that Windows documents use. The editing
// view and the office's font configuration both read this one table, so a document shows
// in the same faces on screen and in its PDF.

#include <QString>

#include <span>

namespace praxel::office {

// Families the table maps to; scripts/setup installs the packages that hold them.
namespace family {
// 宋体 and the other Ming faces. A Song face as tall as the documents' own (its lines one em
// high): a taller one (Noto Serif CJK, 1.44 em) takes two lines of a Chinese document's line
// grid for each line of 小四 text, and the office then lays out 33 pages of a thesis as 48.
// It covers GB 2312; rarer characters are drawn from Noto CJK.
inline constexpr const char* kSong = "AR PL SungtiL GB";
inline constexpr const char* kHei = "Noto Sans CJK SC";       // 黑体, 雅黑, 等线 (sans faces)
inline constexpr const char* kKai = "LXGW WenKai";            // 楷体 (and the brush faces: 隶书, 行楷)
inline constexpr const char* kFangSong = "AR PL SungtiL GB";  // 仿宋: a light Song face stands in
inline constexpr const char* kSerif = "Liberation Serif";     // Times New Roman, same widths
inline constexpr const char* kSans = "Liberation Sans";       // Arial, same widths
inline constexpr const char* kMono = "Liberation Mono";       // Courier New, same widths
}  // namespace family

struct FontSubstitute {
    const char* documentName;  // as documents write it (w:rFonts)
    const char* family;        // installed family
};

// Every name the table knows, in a fixed order.
std::span<const FontSubstitute> FontSubstitutes();

// The installed family for a document's font name: the table's entry, else for a Chinese
// name the class its name says (黑 sans, 楷 Kai, 仿宋 FangSong, otherwise Song); other
// names are returned as they are (the system's matching finds them or a stand-in).
QString InstalledFamily(const QString& documentFont);

}  // namespace praxel::office
