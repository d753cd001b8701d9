// The record codec: the input is both the records and, in its first bytes,
// the order in which they are read. No read may go past the data, and every
// wide text read must write and read back as the same text. When the byte
// after the order is odd, the records are a recipe written by the
// program's own writer (numbers, wide texts of any UTF-16, narrow texts of
// the legacy code page), so that the reads get past the lengths into what
// the records hold.

#include "foundation/Kxrecord.h"
#include "support/FuzzSupport.h"
#include "support/Recipe.h"

#include <algorithm>
#include <string>

using namespace praxel;

namespace {

void CheckWideTextRoundTrip(const QString& text)
{
    TRecordWriter out;
    out.WriteWideText(text);
    TRecordReader in(out.Bytes());
    QString again;
    fuzz::Require(in.ReadWideText(again) && in.AtEnd(), "a written text record reads whole");
    fuzz::Require(again == text, "a written text record reads back the same");
}

void ReadOne(TRecordReader& in, unsigned char operation)
{
    switch (operation % 7) {
    case 0: {
        int32_t value = 0;
        in.ReadInt32(value);
        break;
    }
    case 1: {
        QString text;
        if (in.ReadWideText(text))
            CheckWideTextRoundTrip(text);
        break;
    }
    case 2: {
        std::string text;
        in.ReadNarrowText(text);
        break;
    }
    case 3:
        in.ReadCount(operation / 7 + 1);
        break;
    case 4:
        in.SkipBytes(operation / 7);
        break;
    case 5: {
        QString text;
        in.ReadLegacyText(text);
        break;
    }
    default:
        in.StepBack(std::min<int64_t>(operation / 7, in.Position()));
        break;
    }
}

// One record of each step: a number, a wide text of any UTF-16, or a
// narrow text (its length and its bytes).
std::string WrittenRecords(fuzz::TRecipe& recipe)
{
    std::string records;
    while (!recipe.Done()) {
        const std::uint8_t kind = recipe.Byte();
        const std::string_view piece = recipe.Piece(40);
        TRecordWriter out;
        if (kind % 3 == 0) {
            out.WriteInt32(recipe.Int32());
        } else if (kind % 3 == 1) {
            QString text;
            for (size_t i = 0; i + 1 < piece.size(); i += 2)
                text += QChar(static_cast<char16_t>(static_cast<unsigned char>(piece[i]) |
                                                    static_cast<unsigned char>(piece[i + 1]) << 8));
            out.WriteWideText(text);
        } else {
            out.WriteInt32(static_cast<int32_t>(piece.size()));
        }
        records += out.Bytes();
        if (kind % 3 == 2)
            records += piece;
    }
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = fuzz::Input(data, size);
    const size_t operationCount = std::min<size_t>(input.size(), 16);
    const std::string_view operations = input.substr(0, operationCount);
    fuzz::TRecipe recipe(input.substr(operationCount));
    const std::string written = recipe.Byte() % 2 == 1 ? WrittenRecords(recipe) : std::string();
    TRecordReader in(written.empty() ? input.substr(operationCount) : std::string_view(written));
    for (int round = 0; round < 4 && !in.AtEnd(); ++round)
        for (const char operation : operations) {
            ReadOne(in, static_cast<unsigned char>(operation));
            fuzz::Require(in.Position() >= 0 && in.Remaining() >= 0, "the reader stays inside its data");
        }
    return 0;
}
