// Lays out a fresh program home, so that the program's first start finds a
// registry database to log in to.
//
//   praxel-setup-home [DIR]
//
// DIR defaults to the program home (PRAXEL_HOME, else this program's
// folder). A home that has a registry database already is left as it is.
// The style documents come from the folder style/ beside this program, where
// the build puts them.
// The first administrator's name and password, and the registry database's
// key, come from section [Registry] of DIR/Praxelini.ini when that file is
// there beforehand (see the README for their defaults).

#include "foundation/Commandline.h"
#include "store/Programhome.h"

#include "foundation/Bookfunction.h"
#include "foundation/Kxfilecb.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

namespace {

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

}  // namespace

int main(int argc, char* argv[])
{
    constexpr const char* usage = "praxel-setup-home [DIR]\nLays out a fresh program home in DIR (default: the home the program finds).";
    if (praxel::AnswerHelp(argc, argv, usage))
        return 0;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() > 1 || (args.size() == 1 && args.at(0).startsWith(QLatin1Char('-')))) {
        Print(stderr, QStringLiteral("usage: praxel-setup-home [DIR]"));
        return 2;
    }
    if (args.size() == 1)
        qputenv("PRAXEL_HOME", QFile::encodeName(QDir(args.at(0)).absolutePath()));
    praxel::InstallFileCallbacks();
    const QString home = praxel::ExeDir();
    QStringList made;
    QString error;
    const QString styleSource = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("style"));
    switch (praxel::LayOutProgramHome(styleSource, made, error)) {
    case praxel::THomeLayout::HasRegistry:
        Print(stdout, home + QStringLiteral(" has a registry database already; nothing changed."));
        return 0;
    case praxel::THomeLayout::Failed:
        Print(stderr, error);
        return 1;
    case praxel::THomeLayout::Made:
        break;
    }
    Print(stdout, QStringLiteral("Program home laid out in ") + home + QStringLiteral(":"));
    for (const QString& item : made)
        Print(stdout, QStringLiteral("  ") + item);
    return 0;
}
