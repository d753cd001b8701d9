// Reads a settings section of 25,000, 50,000 and 100,000 keys, as an item file
// of that size is read (every name with its value), and prints the time of each.

#include "foundation/Commandline.h"
#include "foundation/Kxinifile.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace praxel;

int main(int argc, char** argv)
{
    if (AnswerHelp(argc, argv, "ini_bench"))
        return 0;
    for (const int count : {25000, 50000, 100000}) {
        QByteArray text = "[BSMARCO]\n";
        for (int key = 0; key < count; ++key)
            text += "item" + QByteArray::number(key) + "=value " + QByteArray::number(key) + "\n";
        const TKxIniFile settings = TKxIniFile::FromBytes(text);
        QElapsedTimer clock;
        clock.start();
        const auto values = settings.ReadSectionValues("bsmarco");
        const qint64 valuesMs = clock.restart();
        const QStringList names = settings.ReadSection("bsmarco");
        std::printf("%6d keys: names and values %5lld ms, names %5lld ms (%lld read)\n", count,
                    static_cast<long long>(valuesMs), static_cast<long long>(clock.elapsed()),
                    static_cast<long long>(values.size() + names.size()));
    }
    return 0;
}
