// The record codec: the input is both the records and, in its first bytes,
// the order in which they are read. No read may go past the data, and every
// wide text read must write and read back as the same text.

#include "foundation/Kxrecord.h"
#include "support/FuzzSupport.h"

#include <algorithm>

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
    switch (operation % 6) {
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
        in.ReadCount(operation / 6 + 1);
        break;
    case 4:
        in.SkipBytes(operation / 6);
        break;
    default:
        in.StepBack(std::min<int64_t>(operation / 6, in.Position()));
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = fuzz::Input(data, size);
    const size_t operationCount = std::min<size_t>(input.size(), 16);
    const std::string_view operations = input.substr(0, operationCount);
    TRecordReader in(input.substr(operationCount));
    for (int round = 0; round < 4 && !in.AtEnd(); ++round)
        for (const char operation : operations) {
            ReadOne(in, static_cast<unsigned char>(operation));
            fuzz::Require(in.Position() >= 0 && in.Remaining() >= 0, "the reader stays inside its data");
        }
    return 0;
}
