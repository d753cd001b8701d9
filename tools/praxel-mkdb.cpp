// Makes a new database file from a schema script, e.g. the template library
// database booktmp/book.mdb from assets/booktmp/book.sql.
//
//   praxel-mkdb SCHEMA OUTPUT
//
// Databases are not encrypted. An existing OUTPUT is never replaced.

#include "foundation/Commandline.h"
#include "foundation/Kxcbdbfunc.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

constexpr const char* kUsage = "praxel-mkdb SCHEMA OUTPUT";

int Usage() {
  std::fprintf(stderr, "usage: %s\n", kUsage);
  return 2;
}

int Fail(const QString& text) {
  std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (praxel::AnswerHelp(argc, argv, kUsage)) {
    return 0;
  }
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 2) {
    return Usage();
  }
  QFile schemaFile(args.at(0));
  if (!schemaFile.open(QIODevice::ReadOnly)) {
    return Fail(args.at(0) + QStringLiteral(": ") + schemaFile.errorString());
  }
  const QString schema = QString::fromUtf8(schemaFile.readAll());
  QString error;
  if (!praxel::CreateDatabaseFile(args.at(1), schema, QString(), &error)) {
    return Fail(error);
  }
  return 0;
}
