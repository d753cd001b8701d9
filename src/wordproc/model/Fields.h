#pragma once
// The fields of a story, as the word processor writes them: a begin character, the code
// (w:instrText), a separator, the result and an end character (w:fldChar), possibly over
// several runs and paragraphs and nested; or a simple field (w:fldSimple, code in w:instr).

#include "wordproc/model/Story.h"

#include <QString>

#include <string_view>
#include <vector>

namespace praxel::wordproc::model {

struct FieldSpan {
    QString code;            // trimmed
    int start = 0;           // the position of the begin character
    int end = 0;             // the position after the end character
    pugi::xml_node beginNode;  // the w:fldChar elements
    pugi::xml_node endNode;
};

// The first word of a field code, in capitals ("TOC" of " TOC \o \"1-3\" \h ").
QString FieldKind(const QString& code);

// The complex fields of the story whose kind is kind, in the order of their starts; fields
// that never end are left out.
std::vector<FieldSpan> FieldsOfKind(Story& story, const QString& kind);

// Whether the paragraph holds a field of that kind (complex or simple).
bool HasFieldOfKind(const xml::WordXml& names, pugi::xml_node paragraph, std::string_view kind);

}  // namespace praxel::wordproc::model
