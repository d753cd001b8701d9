/*
 * Makes a program home step by step, stopping at the first step that fails. A step whose file or
 * folder exists already counts as done, so a run after a failure goes on with what is still
 * lacking. What a step creates is added to the caller's list, and a failure puts its reason in the
 * caller's error text. The registry database is made last, because its presence is what marks a
 * home as finished.
 */
#include "store/Programhome.h"

#include "store/Bookdbcmanage.h"
#include "store/Peoplepassword.h"
#include "store/Registrysettings.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"

#include "foundation/Bookfunction.h"
#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxcbfiles.h"
#include "foundation/Kxconnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace praxel {

const char* const ShippedStyleDocuments[5] = {"style1.docx", "style2.docx", "style3.docx", "style4.docx",
                                              "startdot2007.docx"};

namespace {

// Written when the home has no settings file. The secrets stay out of it:
// their defaults are in the program and the README asks to set them here.
const char* const IniTemplate =
    "; Settings of this program home.\n"
    ";\n"
    "; [Registry] holds the deployment secrets; set them before the home is\n"
    "; laid out and keep this file readable by its users only:\n"
    ";   DbPassword      kept for earlier builds; the registry is not encrypted\n"
    ";   InitialPassword password every new operator receives\n"
    ";   ManagerName     name of the first administrator\n"
    ";   ManagerPassword password of the first administrator (taken out\n"
    ";                   of this file once the administrator is made)\n"
    "\n"
    "[ManageDbc]\n"
    "Filename=-1\n";

// Reads the schema from the Qt resources built into the program. A resource that cannot be opened
// gives an empty string, which Database reports as a missing schema.
QString Schema(const QString& name)
{
    QFile file(QStringLiteral(":/home/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class HomeBuilder {
public:
    // Both references point to the caller's objects, which must outlive the builder. Paths are
    // formed by appending to home_ with no separator added, so ExeDir() has to end in one.
    HomeBuilder(QStringList& made, QString& errorText) : made_(made), error_(errorText), home_(ExeDir()) {}

    bool Folder(const QString& relative)
    {
        // An empty relative path stands for the home itself. It is created when absent but not
        // listed in made_, as it has no relative name to show.
        if (QFileInfo(home_ + relative).isDir())
            return true;
        if (!QDir().mkpath(home_ + relative))
            return Fail(home_ + relative + QStringLiteral("：文件夹不能创建"));
        if (!relative.isEmpty())
            made_ << relative;
        return true;
    }

    bool Settings()
    {
        const QString path = GetBookIniFileName();
        if (QFileInfo::exists(path))
            return true;
        // QSaveFile puts the text under the final name only on commit. A half-written file left
        // there would be taken for the user's settings on the next run, since only existence is
        // tested.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(IniTemplate) < 0 || !file.commit())
            return Fail(path + QStringLiteral("：") + file.errorString());
        made_ << QStringLiteral("Praxelini.ini");
        return true;
    }

    // An existing file is accepted by its presence alone; it is neither opened nor compared with
    // the schema.
    bool Database(const QString& relative, const QString& schemaName, const QString& password)
    {
        if (QFileInfo::exists(home_ + relative))
            return true;
        const QString schema = Schema(schemaName);
        if (schema.isEmpty())
            return Fail(schemaName + QStringLiteral("：程序中缺少这个数据库结构"));
        QString error;
        if (!CreateDatabaseFile(home_ + relative, schema, password, &error))
            return Fail(error);
        made_ << relative;
        return true;
    }

    bool Copy(const QString& from, const QString& to)
    {
        // Both paths are relative to the home, unlike Shipped, whose source is a full path. The
        // source must have been made by an earlier step.
        if (QFileInfo::exists(home_ + to))
            return true;
        if (!CopyFileByStream(home_ + from, home_ + to))
            return Fail(home_ + to + QStringLiteral("：文件复制出错"));
        made_ << to;
        return true;
    }

    // A file the installation ships, from outside the home.
    bool Shipped(const QString& source, const QString& to)
    {
        if (QFileInfo::exists(home_ + to))
            return true;
        // Tested apart from the copy so that an incomplete installation gets its own message. A
        // folder of that name does not count as the file.
        if (!QFileInfo(source).isFile())
            return Fail(source + QStringLiteral("：安装文件不存在"));
        if (!CopyFileByStream(source, home_ + to))
            return Fail(home_ + to + QStringLiteral("：文件复制出错"));
        made_ << to;
        return true;
    }

    bool StyleDocuments(const QString& source)
    {
        // Each document keeps its name, so style1.docx goes to style/style1.docx. The first
        // failure ends the loop, and documents copied before it stay.
        for (const char* name : ShippedStyleDocuments)
            if (!Shipped(QDir(source).filePath(QString::fromLatin1(name)), QStringLiteral("style/") + QLatin1String(name)))
                return false;
        return true;
    }

    // The personal library starts with its top node only.
    bool PersonalTree(const QString& relative)
    {
        if (QFileInfo::exists(home_ + relative))
            return true;
        TTreeNodes nodes;
        nodes.Add(QStringLiteral("个人文档"))->SetImages(0, 0);
        TWordDocumentDbc writer;
        if (!writer.SaveLibraryFile(home_ + relative, nodes))
            return Fail(home_ + relative + QStringLiteral("：文件不能写入"));
        made_ << relative;
        return true;
    }

    // The registry comes last: a home with a registry is a finished one. It
    // is not encrypted, so only its owner may read it.
    bool Registry(const QString& relative)
    {
        if (!Database(relative, QStringLiteral("registry.sql"), QString()))
            return false;
        const QString path = home_ + relative;
        // Permissions are narrowed before the administrator is added, so the password hash is not
        // written ahead of them.
        if (QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner) && AddManager(path)) {
            // Failing to remove the password from the settings does not undo the registry, which
            // is complete by now. The result is still true, so a layout reported as Made can carry
            // an error text.
            if (!ForgetFirstManagerPassword())
                error_ = GetBookIniFileName() + QStringLiteral("：ManagerPassword 不能从设置文件中删除，请手工删除它");
            return true;
        }
        // A registry left without its administrator could pass for a finished home on the next
        // run. Its name also leaves the list, where Database had put it.
        QFile::remove(path);
        made_.removeAll(relative);
        return false;
    }

private:
    bool AddManager(const QString& path)
    {
        // An empty result means the password could not be hashed. This is checked before the
        // database is opened, so no row with an empty password is written.
        const QString stored = MakeStoredPassword(GetFirstManagerPassword());
        if (stored.isEmpty())
            return Fail(QStringLiteral("密码不能加密保存"));
        // The connection is local, so it is destroyed before Registry removes the file after a
        // failure. Name and password are bound as parameters, so a quote in the name cannot break
        // the statement.
        TKxConnection connection;
        if (!connection.Open(path) ||
            !connection.Execute(QStringLiteral("INSERT INTO PeopleInf(peoplename, password, PeopleType) VALUES(?, ?, ?)"),
                                {GetFirstManagerName(), stored, QString::fromLatin1(kManagerType)}))
            return Fail(path + QStringLiteral("：") + connection.ErrorText());
        return true;
    }

    // Returns false so that a step can report and end in one statement. A later text replaces an
    // earlier one.
    bool Fail(const QString& text)
    {
        error_ = text;
        return false;
    }

    QStringList& made_;
    QString& error_;
    QString home_;
};

}  // namespace

THomeLayout LayOutProgramHome(const QString& styleSource, QStringList& made, QString& errorText)
{
    // Looked up before the builder exists, so a home with a registry is left untouched, even where
    // other files are lacking.
    const TBookDbcmanage registry;
    if (QFileInfo(registry.GetManageDbcFile()).isFile())
        return THomeLayout::HasRegistry;
    HomeBuilder home(made, errorText);
    const QString registryFile = QStringLiteral("模板库/模板库.mdb");
    // The && chain runs left to right, and the order matters. Folders precede their contents,
    // booktmp/book.mdb precedes its copy in userfile, and the settings file precedes the registry,
    // which takes the administrator's name and password from it.
    const bool done = home.Folder(QString()) && home.Settings() && home.Folder(QStringLiteral("booktmp")) &&
                      home.Database(QStringLiteral("booktmp/book.mdb"), QStringLiteral("book.sql"), QString()) &&
                      home.Folder(QStringLiteral("style")) && home.StyleDocuments(styleSource) &&
                      home.Folder(QStringLiteral("userfile")) &&
                      home.Copy(QStringLiteral("booktmp/book.mdb"), QStringLiteral("userfile/book.mdb")) &&
                      home.PersonalTree(QStringLiteral("userfile/book.ls")) &&
                      home.Folder(QStringLiteral("模板库")) && home.Registry(registryFile);
    return done ? THomeLayout::Made : THomeLayout::Failed;
}

}  // namespace praxel
