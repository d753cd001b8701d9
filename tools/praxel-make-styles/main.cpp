// Makes the style documents and the start document that a program home ships, from their
// descriptions in style/.
//
//   praxel-make-styles DESCRIPTION.ini OUTPUT.docx

#include "foundation/Commandline.h"
#include "tools/praxel-make-styles/StyleDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    constexpr const char* usage = "praxel-make-styles DESCRIPTION.ini OUTPUT.docx";
    if (praxel::AnswerHelp(argc, argv, usage))
        return 0;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    try {
        const praxel::styles::StyleDescription description = praxel::styles::ReadDescription(args.at(0));
        QDir().mkpath(QFileInfo(args.at(1)).absolutePath());
        praxel::styles::MakeStyleDocument(description).Save(args.at(1));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "praxel-make-styles: %s\n", error.what());
        return 1;
    }
    return 0;
}
