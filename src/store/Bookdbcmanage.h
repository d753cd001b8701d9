#pragma once

// The registry: where the program's files live, the registry database of
// operators, their login log and the template libraries, and the opening of
// libraries into trees under the in-use lock and the operator's rights.
//
// Every operation opens the table or query it needs, works on it and frees
// it before it returns: several copies of the program may share one registry
// database, and the database arbitrates between them.

#include "store/Bookdatasource.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace praxel {

class TKxTable;
class TTreeNode;
class TTreeNodes;
class TWordDocumentDbc;

inline constexpr const char* kManagerType = "ManageUse";
inline constexpr const char* kGeneralUserType = "GeneralUse";

// Results of CheckLogin.
enum : int {
    LoginOk = 0,
    LoginWrongPassword = 1,
    LoginNoTable = -2,
    LoginNoSuchOperator = -3,
    LoginNoRegistry = -4,  // the registry cannot be read; the reason has been shown
};

enum class TAddMobanResult { Added, NameTaken, Failed };

class TBookDbcmanage {
public:
    TBookDbcmanage();

    // ---- places ----
    // folder ends with '/'.
    void SetManageDbcDir(const QString& folder);
    QString GetManageDbcDir() const;
    const QString& GetManageDbcFile() const { return ManageDbcFile; }
    const QString& GetExeDir() const { return ExeDir; }
    // Remembers the registry database in use for the next start; false when
    // the settings file could not be written.
    bool SaveManageDbcPath() const;

    // ---- operators ----
    std::unique_ptr<TKxTable> OpenPeopleTable() const;
    QStringList GetPeopleNames() const;
    QStringList GetGeneralUserNames() const;
    // The name is that of an administrator, letter case included.
    bool IsManager(const QString& name) const;
    // LoginOk, LoginWrongPassword, LoginNoTable, LoginNoSuchOperator or
    // LoginNoRegistry. A
    // password stored in the old form is stored anew once it matched.
    int CheckLogin(const QString& name, const QString& password) const;
    bool GetPeopleId(const QString& name, int& id) const;
    // The name of operator id in a PeopleInf table the caller opened and
    // keeps; empty when there is none.
    QString GetPeopleNameById(int id, TKxTable* table) const;
    // Each gives 1 when done, 0 otherwise.
    int AddPeople(const QString& name, const QString& password) const;
    int SetPassword(const QString& name, const QString& password) const;
    int RenamePeople(const QString& oldName, const QString& newName) const;
    int DeletePeople(const QString& name) const;

    // ---- login and login log ----
    // Makes name the logged-in operator and logs the login.
    void RecordLogin(const QString& name);
    const QString& GetCurrentUser() const { return CurrentUser; }
    // Appends the operator's login times, newest first.
    void GetLoginHistory(const QString& name, QStringList& list) const;
    void ClearLoginHistory(const QString& name) const;

    // ---- template libraries ----
    std::unique_ptr<TKxTable> OpenMobanTable() const;
    QStringList GetMobanNames() const;
    // Fills a combo box (any class with clear, addItems and setCurrentIndex,
    // such as QComboBox) with the libraries' names and selects the first.
    template <class Combo>
    void FillMobanList(Combo& combo) const
    {
        combo.clear();
        combo.addItems(GetMobanNames());
        combo.setCurrentIndex(0);
    }
    // The template library of that name; an empty data source, after a
    // message, when none is registered.
    TBookDataSource GetMobanDataSource(const QString& name) const;
    // Creates the library's folder, database and tree file (the nodes); 1
    // when done. 0, with a message and nothing left behind, when the folder
    // exists already or a file could not be made.
    int CreateLibraryFiles(const TBookDataSource& dataSource, TTreeNodes& nodes) const;
    // Registers a new template library and creates its files: a top folder
    // node of that name. A library whose files could not be made is not
    // registered, also when the program is stopped part-way. NameTaken when
    // a library of that name (any letter case) exists.
    TAddMobanResult AddMobanLibrary(const QString& name) const;

    // ---- opening libraries ----
    TBookDataSource GetUserDataSource() const;
    // True unless the personal library's tree file exists and nobody holds
    // it open for writing.
    bool IsUserLibraryBusy() const;
    // A library opened into view, which the caller owns, or null with the
    // reason in errorText.
    std::unique_ptr<TWordDocumentDbc> OpenMobanForUse(TTreeNodes* view, const QString& name,
                                                      QString& errorText) const;
    std::unique_ptr<TWordDocumentDbc> OpenMobanForEdit(TTreeNodes* view, const QString& name,
                                                       QString& errorText) const;
    std::unique_ptr<TWordDocumentDbc> OpenUserLibraryShared(TTreeNodes* view, QString& errorText) const;
    std::unique_ptr<TWordDocumentDbc> OpenUserLibraryExclusive(TTreeNodes* view, QString& errorText) const;

    // The logged-in operator's right on a node: 1 editable, 0 read only, -1
    // none.
    int GetNodeRight(const TTreeNode* node) const;

private:
    struct OpenVariant;

    void InitPaths();
    bool ReadManageDbcPath(QString& path) const;
    QString GetUserDir() const;
    std::unique_ptr<TKxTable> OpenRegistryTable(const QString& tableName) const;
    // The table positioned on the first row whose name matches in any
    // letter case; null when there is none.
    std::unique_ptr<TKxTable> OpenRowByName(const QString& tableName, const QString& nameColumn,
                                            const QString& name) const;
    QStringList ReadNames(const QString& tableName, const QString& nameColumn, const QString& typeFilter) const;
    QStringList GetManagerNames() const;
    int GetMobanId(const QString& name) const;
    // Moves aside what a stopped creation left at a new library's place;
    // false, after a message, when it cannot be moved.
    bool ClearLibraryPlace(int id) const;
    // The folder of template library id, without a closing '/'.
    QString MobanFolderOf(int id) const;
    TBookDataSource MobanDataSourceOf(int id) const;
    std::unique_ptr<TWordDocumentDbc> OpenLibrary(const OpenVariant& variant, TTreeNodes* view,
                                                  const QString& name, QString& errorText) const;
    int PeopleIdOrNone(const QString& name) const;

    QString DbPassword;
    QString ManageDbcFile;
    QString CurrentUser;
    QString ExeDir;
};

}  // namespace praxel
