#pragma once

// A program home for tests and benchmarks: a temporary folder that
// PRAXEL_HOME points at while it lives, empty or with the template library
// database and a registry database made from the shipped schemas. Passwords
// are hashed with few rounds while it lives, to keep the tests quick.

#include "support/ScopedEnv.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include <optional>

namespace praxel::test {

class TempHome {
public:
    enum class Databases { None, Registry };

    explicit TempHome(Databases databases = Databases::Registry);
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // The home folder, ending with '/'.
    QString Dir() const { return dir_.path() + QLatin1Char('/'); }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Registry() const { return Dir() + QStringLiteral("模板库/模板库.mdb"); }
    void WriteIni(const QByteArray& text) const;

    // A row written straight into a table of the registry database; its id.
    int AddOperator(const QString& name, const QString& storedPassword, const QString& type) const;
    // The stored password of the operator (exact name).
    QString StoredPassword(const QString& name) const;
    void Execute(const QString& sql, const QVariantList& values = {}) const;

private:
    QTemporaryDir dir_;
    std::optional<ScopedEnv> homeVariable_;
};

}  // namespace praxel::test
