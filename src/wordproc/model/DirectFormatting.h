#pragma once
// Direct character and paragraph formatting of a span of a story, as a toolbar sets it.

#include "wordproc/model/Story.h"

#include <QString>

#include <string_view>

namespace praxel::wordproc::model {

// The order of the children of w:rPr.
extern const std::span<const std::string_view> kRunPropertyOrder;

// Switches an on/off run property ("b", "i", "strike") on or off for the span's text; its
// complex-script twin (w:bCs, w:iCs) follows.
void SetRunToggle(Story& story, int start, int end, std::string_view local, bool on);
// Font size in points.
void SetRunSize(Story& story, int start, int end, double points);
// One family for Latin and Chinese text alike (theme fonts give way to it).
void SetRunFont(Story& story, int start, int end, const QString& family);
// "RRGGBB", or "auto".
void SetRunColor(Story& story, int start, int end, const QString& colour);
// A w:u value: "single", "double" ... or "none".
void SetRunUnderline(Story& story, int start, int end, const std::string& value);
// left, center, right, both.
void SetParagraphAlignment(Story& story, int start, int end, const std::string& alignment);

}  // namespace praxel::wordproc::model
