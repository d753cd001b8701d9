// Records read from a source piece by piece read exactly as from the whole
// bytes, also across the seams between pieces and when the data is damaged.

#include "foundation/Kxrecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace praxel {
namespace {

// Hands out the bytes it holds as asked, and counts what it handed out.
class Pieces : public TRecordSource {
public:
    explicit Pieces(std::string bytes) : bytes_(std::move(bytes)) {}
    int64_t Left() const override { return static_cast<int64_t>(bytes_.size() - at_); }
    bool Append(std::string& out, int64_t count) override
    {
        out.append(bytes_, at_, static_cast<size_t>(count));
        at_ += static_cast<size_t>(count);
        return true;
    }
    size_t HandedOut() const { return at_; }

private:
    std::string bytes_;
    size_t at_ = 0;
};

// Everything a reader gives for a fixed walk over the data.
std::vector<std::string> Walk(TRecordReader& in)
{
    std::vector<std::string> seen;
    int32_t value = 0;
    for (int i = 0; i < 3000; ++i) {
        in.ReadInt32(value);
        if (i % 997 == 0) {  // the old bid-file record steps back over a number
            in.StepBack(4);
            in.ReadInt32(value);
        }
        seen.push_back(std::to_string(value));
    }
    QString text;
    in.ReadWideText(text);
    seen.push_back(text.toStdString());
    seen.push_back(std::to_string(in.ReadCount(4)));
    seen.push_back(std::to_string(in.Position()) + (in.Damaged() ? " damaged" : ""));
    return seen;
}

TEST(RecordSource, ReadsAsTheWholeBytesDo)
{
    TRecordWriter whole;
    for (int i = 0; i < 3000; ++i)
        whole.WriteInt32(i);
    whole.WriteWideText(QString(5000, u'字'));
    whole.WriteInt32(1);
    whole.WriteInt32(7);

    std::string damaged = whole.Bytes();
    damaged.replace(damaged.size() - 8, 4, std::string("\x10\0\0\0", 4));  // more records than fit
    std::string cut = whole.Bytes().substr(0, 14000);                      // inside the text

    for (const std::string& bytes : {whole.Bytes(), damaged, cut}) {
        TRecordReader fromBytes(bytes);
        Pieces pieces(bytes);
        TRecordReader fromSource(pieces);
        EXPECT_EQ(Walk(fromSource), Walk(fromBytes));
    }
}

TEST(RecordSource, TakesOnlyAPieceMoreThanItReads)
{
    TRecordWriter many;
    for (int i = 0; i < 1'000'000; ++i)
        many.WriteInt32(i);
    Pieces pieces(many.Bytes());
    TRecordReader in(pieces);
    int32_t value = -1;
    ASSERT_TRUE(in.ReadInt32(value));
    EXPECT_EQ(in.Remaining(), 4'000'000 - 4);
    EXPECT_LE(pieces.HandedOut(), 256u);
}

}  // namespace
}  // namespace praxel
