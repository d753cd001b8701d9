#pragma once

// A program home for tests of the registry: a temporary folder that
// PRAXEL_HOME points at, with the template library database and a registry
// database made from the shipped schemas. Passwords are hashed with few
// rounds here, to keep the tests quick.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

namespace praxel::test {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // The home folder, ending with '/'.
    QString Dir() const { return dir_.path() + QLatin1Char('/'); }
    QString Registry() const { return Dir() + QStringLiteral("模板库/模板库.mdb"); }
    void WriteIni(const QByteArray& text) const;

    // A row written straight into a table of the registry database; its id.
    int AddOperator(const QString& name, const QString& storedPassword, const QString& type) const;
    // The stored password of the operator (exact name).
    QString StoredPassword(const QString& name) const;
    void Execute(const QString& sql, const QVariantList& values = {}) const;

private:
    QTemporaryDir dir_;
    QByteArray previousHome_;
    bool hadHome_ = false;
};

}  // namespace praxel::test
