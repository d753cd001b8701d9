#pragma once
// The formatting members of fonts, paragraph formats, shading and page setup, in the units
// the word processor's automation speaks: sizes, indents and spacing in points, colours as
// blue-green-red numbers (automatic -16777216), on/off values as -1 and 0, choices as the
// word processor's numbers. Each member reads its value as it takes effect through a
// PropertyChain and writes it into one properties element.

#include "wordproc/model/Properties.h"

#include <QString>

#include <functional>
#include <span>

namespace praxel::wordproc::model {

// A value read where several runs or paragraphs differ: numbers read as this, texts as "".
inline constexpr int kUndefined = 9999999;
inline constexpr int kColorAutomatic = -16777216;

struct FormatValue {
    enum class Kind { Integer, Real, Text };
    Kind kind = Kind::Integer;
    double number = 0;
    QString text;

    static FormatValue Integer(double number) { return {Kind::Integer, number, {}}; }
    static FormatValue Real(double number) { return {Kind::Real, number, {}}; }
    static FormatValue Text(QString text) { return {Kind::Text, 0, std::move(text)}; }
    static FormatValue Undefined(Kind kind) { return kind == Kind::Text ? Text({}) : FormatValue{kind, kUndefined, {}}; }
    // An undefined value: writing it changes nothing.
    bool IsUndefined() const { return kind == Kind::Text ? text.isEmpty() : number == kUndefined; }
    bool operator==(const FormatValue& other) const
    {
        return kind == other.kind && number == other.number && text == other.text;
    }
};

struct FormatMember {
    const char* name;
    FormatValue::Kind kind;
    std::function<FormatValue(const PropertyChain&)> read;
    // Raises std::invalid_argument for a value the member does not take.
    std::function<void(PropertyWriter&, const FormatValue&)> write;
};

using FormatMembers = std::span<const FormatMember>;

// The members of a font (run properties), of a paragraph format (paragraph properties),
// of a paragraph's shading and of a section's page setup.
FormatMembers FontMembers();
FormatMembers ParagraphMembers();
FormatMembers ShadingMembers();
FormatMembers PageSetupMembers();

// The member of that name (compared without regard to case), or null.
const FormatMember* FindFormatMember(FormatMembers members, const QString& name);

// Colours: "RRGGBB" or "auto" as the files write them, and the automation's numbers.
int ColorFromHex(const std::optional<std::string>& hex);
std::string HexFromColor(int color);

}  // namespace praxel::wordproc::model
