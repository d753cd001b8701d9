#include "store/Bookdbcmanage.h"

#include "store/Idbiaoshu.h"
#include "store/Peoplepassword.h"
#include "store/Registrysettings.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"

#include "foundation/Bookfunction.h"
#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxcbfiles.h"
#include "foundation/Kxfilecb.h"
#include "foundation/Kxinifile.h"
#include "foundation/Kxtransaction.h"
#include "foundation/Services.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace praxel {

namespace {

const QString RegistryFileName = QStringLiteral("模板库.mdb");
const QString PeopleTable = QStringLiteral("PeopleInf");
const QString LoginTable = QStringLiteral("Logindtm");
const QString MobanTable = QStringLiteral("mobandbc");
const QString ManageDbcSection = QStringLiteral("ManageDbc");
const QString ManageDbcKey = QStringLiteral("Filename");
const QString UnsetPath = QStringLiteral("-1");

const QString LibraryBusyOrMissing = QStringLiteral("该标书库正在被使用或不存在！");

void Warn(const QString& text)
{
    Services().ShowMessage({text, QStringLiteral("警告"), TMessageIcon::None, TMessageOwner::Application});
}

QString WithSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString FolderOf(const QString& path)
{
    return WithSlash(QFileInfo(path).absolutePath());
}

// A login time as the log lists it: the date alone at midnight, else date
// and time.
QString LoginTimeText(const QDateTime& value)
{
    if (value.time() == QTime(0, 0))
        return value.toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

// How one of the four open operations opens its library.
struct TBookDbcmanage::OpenVariant {
    bool moban;    // a template library (else the personal library)
    bool editing;  // held exclusively, and the editable right is needed
};

namespace {

// Using a template library needs right 0 or 1, editing it right 1.
// An id of the registry beyond 32 bits would be cut to another row's id:
// another operator, or the folder and rights of another library.
// A table the registry's schema does not define is refused like any other
// object it does not define.
bool HoldsRegistryTablesOnly(TKxConnection& connection)
{
    const QString outside = connection.TableOutside({PeopleTable, LoginTable, MobanTable});
    if (!outside.isEmpty())
        Warn(outside);
    return outside.isEmpty();
}

void WarnFarId(const QString& table)
{
    Warn(QStringLiteral("模板库登记表 %1 中的编号超出了本系统能记录的范围，不能使用！").arg(table));
}

bool RightAllows(int right, bool editing)
{
    return editing ? right == 1 : right == 0 || right == 1;
}

}  // namespace

TBookDbcmanage::TBookDbcmanage()
{
    InitPaths();
}

// ---- places ----

void TBookDbcmanage::InitPaths()
{
    DbPassword = GetRegistryDbPassword();
    ExeDir = praxel::ExeDir();
    QString folder = ExeDir + QStringLiteral("模板库/");
    QString stored;
    if (ReadManageDbcPath(stored)) {
        if (QFileInfo(stored).isFile()) {
            folder = FolderOf(stored);
        } else {
            Services().ShowMessage({QStringLiteral("没有发现指定的模板库，将使用默认模板库！"), QStringLiteral("提示"),
                              TMessageIcon::Information, TMessageOwner::Topmost});
        }
    }
    SetManageDbcDir(folder);
}

bool TBookDbcmanage::ReadManageDbcPath(QString& path) const
{
    const TKxIniFile ini(GetBookIniFileName());
    const QString value = ini.ReadString(ManageDbcSection, ManageDbcKey, UnsetPath);
    if (value == UnsetPath)
        return false;
    path = value;
    return true;
}

void TBookDbcmanage::SetManageDbcDir(const QString& folder)
{
    ManageDbcFile = WithSlash(folder) + RegistryFileName;
}

QString TBookDbcmanage::GetManageDbcDir() const
{
    return FolderOf(ManageDbcFile);
}

bool TBookDbcmanage::SaveManageDbcPath() const
{
    TKxIniFile ini(GetBookIniFileName());
    return ini.WriteString(ManageDbcSection, ManageDbcKey, ManageDbcFile) && ini.UpdateFile();
}

QString TBookDbcmanage::GetUserDir() const
{
    return ExeDir + QStringLiteral("userfile/");
}

// ---- registry tables ----

std::unique_ptr<TKxTable> TBookDbcmanage::OpenRegistryTable(const QString& tableName) const
{
    if (!QFileInfo(ManageDbcFile).isFile()) {
        Services().ShowMessage({ManageDbcFile + QStringLiteral("：该文件不存在！"), GetProductTitle(), TMessageIcon::None,
                          TMessageOwner::Application});
        return nullptr;
    }
    QString error;
    std::unique_ptr<TKxTable> table = OpenMdbTable(ManageDbcFile, tableName, DbPassword, &error);
    if (table && !HoldsRegistryTablesOnly(*table->Connection()))
        return nullptr;
    // A registry that cannot be read (an Access file, a damaged one, one an
    // earlier build encrypted) leaves nobody able to log in: the user must
    // learn why, not just that the login failed.
    if (!table)
        Warn(error);
    return table;
}

std::unique_ptr<TKxTable> TBookDbcmanage::OpenPeopleTable() const
{
    return OpenRegistryTable(PeopleTable);
}

std::unique_ptr<TKxTable> TBookDbcmanage::OpenMobanTable() const
{
    return OpenRegistryTable(MobanTable);
}

QStringList TBookDbcmanage::ReadNames(const QString& tableName, const QString& nameColumn,
                                      const QString& typeFilter) const
{
    QStringList names;
    std::unique_ptr<TKxTable> table = OpenRegistryTable(tableName);
    if (!table)
        return names;
    for (table->First(); !table->Eof(); table->Next()) {
        if (!typeFilter.isEmpty() && table->FieldByName(QStringLiteral("PeopleType")).AsString() != typeFilter)
            continue;
        names << table->FieldByName(nameColumn).AsString();
    }
    return names;
}

std::unique_ptr<TKxTable> TBookDbcmanage::OpenRowByName(const QString& tableName, const QString& nameColumn,
                                                       const QString& name) const
{
    std::unique_ptr<TKxTable> table = OpenRegistryTable(tableName);
    if (!table || table->IsEmpty())
        return nullptr;
    table->First();
    if (!table->Locate(nameColumn, name, LocateCaseInsensitive))
        return nullptr;
    return table;
}

// ---- operators ----

QStringList TBookDbcmanage::GetPeopleNames() const
{
    return ReadNames(PeopleTable, QStringLiteral("peoplename"), QString());
}

QStringList TBookDbcmanage::GetManagerNames() const
{
    return ReadNames(PeopleTable, QStringLiteral("peoplename"), QLatin1String(kManagerType));
}

QStringList TBookDbcmanage::GetGeneralUserNames() const
{
    return ReadNames(PeopleTable, QStringLiteral("peoplename"), QLatin1String(kGeneralUserType));
}

bool TBookDbcmanage::IsManager(const QString& name) const
{
    return GetManagerNames().contains(name, Qt::CaseSensitive);
}

int TBookDbcmanage::CheckLogin(const QString& name, const QString& password) const
{
    std::unique_ptr<TKxTable> table = OpenPeopleTable();
    if (!table)
        return LoginNoRegistry;
    if (table->IsEmpty())
        return LoginNoTable;
    table->First();
    if (!table->Locate(QStringLiteral("peoplename"), name, LocateCaseInsensitive))
        return LoginNoSuchOperator;
    TKxField stored = table->FieldByName(QStringLiteral("password"));
    if (IsDamagedStoredPassword(stored.AsString())) {
        Warn(QStringLiteral("操作员“%1”保存的密码已损坏或不是本系统写入的，不能登录；请管理员为他重新设置密码。").arg(name));
        return LoginWrongPassword;
    }
    bool oldForm = false;
    if (!VerifyStoredPassword(stored.AsString(), password, &oldForm))
        return LoginWrongPassword;
    if (oldForm) {
        // The old form is the password in all but name: replace it now.
        const QString renewed = MakeStoredPassword(password);
        if (!renewed.isEmpty() && table->Edit() && stored.SetAsString(renewed))
            table->Post();
    }
    return LoginOk;
}

bool TBookDbcmanage::GetPeopleId(const QString& name, int& id) const
{
    std::unique_ptr<TKxTable> table = OpenRowByName(PeopleTable, QStringLiteral("peoplename"), name);
    if (!table)
        return false;
    const std::optional<int32_t> stored = table->FieldByName(QStringLiteral("id")).AsId();
    if (!stored) {
        WarnFarId(PeopleTable);
        return false;
    }
    id = *stored;
    return true;
}

int TBookDbcmanage::PeopleIdOrNone(const QString& name) const
{
    int id = -1;
    return GetPeopleId(name, id) ? id : -1;
}

QString TBookDbcmanage::GetPeopleNameById(int id, TKxTable* table) const
{
    if (!table || !table->Open() || table->IsEmpty())
        return QString();
    table->First();
    if (!table->Locate(QStringLiteral("id"), id))
        return QString();
    return table->FieldByName(QStringLiteral("peoplename")).AsString();
}

int TBookDbcmanage::AddPeople(const QString& name, const QString& password) const
{
    std::unique_ptr<TKxTable> table = OpenPeopleTable();
    const QString stored = MakeStoredPassword(password);
    if (!table || stored.isEmpty() || !table->Append())
        return 0;
    table->FieldByName(QStringLiteral("peoplename")).SetAsString(name);
    table->FieldByName(QStringLiteral("password")).SetAsString(stored);
    table->FieldByName(QStringLiteral("PeopleType")).SetAsString(QLatin1String(kGeneralUserType));
    return table->Post() ? 1 : 0;
}

int TBookDbcmanage::SetPassword(const QString& name, const QString& password) const
{
    std::unique_ptr<TKxTable> table = OpenRowByName(PeopleTable, QStringLiteral("peoplename"), name);
    if (!table)
        return 0;
    const QString stored = MakeStoredPassword(password);
    if (stored.isEmpty() || !table->Edit())
        return 0;
    table->FieldByName(QStringLiteral("password")).SetAsString(stored);
    return table->Post() ? 1 : 0;
}

int TBookDbcmanage::RenamePeople(const QString& oldName, const QString& newName) const
{
    std::unique_ptr<TKxTable> table = OpenRowByName(PeopleTable, QStringLiteral("peoplename"), oldName);
    if (!table || !table->Edit())
        return 0;
    table->FieldByName(QStringLiteral("peoplename")).SetAsString(newName);
    return table->Post() ? 1 : 0;
}

int TBookDbcmanage::DeletePeople(const QString& name) const
{
    std::unique_ptr<TKxTable> table = OpenRowByName(PeopleTable, QStringLiteral("peoplename"), name);
    if (!table)
        return 0;
    return table->Delete() ? 1 : 0;
}

// ---- login log ----

void TBookDbcmanage::RecordLogin(const QString& name)
{
    CurrentUser = name;
    const int id = PeopleIdOrNone(name);
    std::unique_ptr<TKxTable> table = OpenRegistryTable(LoginTable);
    if (!table || !table->Append())
        return;
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    table->FieldByName(QStringLiteral("PeopleId")).SetAsInteger(id);
    table->FieldByName(QStringLiteral("LogStartDtm")).SetAsDateTime(now);
    table->Post();
}

void TBookDbcmanage::GetLoginHistory(const QString& name, QStringList& list) const
{
    // Logins within one second keep the order they were logged in.
    std::unique_ptr<TKxQuery> query = NewMdbQuery(
        ManageDbcFile,
        QStringLiteral("SELECT LogStartDtm FROM Logindtm WHERE PeopleId = :id ORDER BY LogStartDtm DESC, Id DESC"),
        DbPassword);
    if (!query)
        return;
    query->SetParamValue(0, PeopleIdOrNone(name));
    if (!query->Open())
        return;
    for (query->First(); !query->Eof(); query->Next())
        list << LoginTimeText(query->FieldByName(QStringLiteral("LogStartDtm")).AsDateTime());
}

void TBookDbcmanage::ClearLoginHistory(const QString& name) const
{
    std::unique_ptr<TKxQuery> query =
        NewMdbQuery(ManageDbcFile, QStringLiteral("DELETE FROM Logindtm WHERE PeopleId = :id"), DbPassword);
    if (!query)
        return;
    query->SetParamValue(0, PeopleIdOrNone(name));
    query->ExecSQL();
}

// ---- template libraries ----

QStringList TBookDbcmanage::GetMobanNames() const
{
    return ReadNames(MobanTable, QStringLiteral("mobanname"), QString());
}

int TBookDbcmanage::GetMobanId(const QString& name) const
{
    std::unique_ptr<TKxTable> table = OpenRowByName(MobanTable, QStringLiteral("mobanname"), name);
    if (!table)
        return -1;
    const std::optional<int32_t> id = table->FieldByName(QStringLiteral("ID")).AsId();
    if (!id)
        WarnFarId(MobanTable);
    return id.value_or(-1);
}

QString TBookDbcmanage::MobanFolderOf(int id) const
{
    return GetManageDbcDir() + QStringLiteral("mubanfile-") + QString::number(id);
}

TBookDataSource TBookDbcmanage::MobanDataSourceOf(int id) const
{
    const QString folder = MobanFolderOf(id);
    TBookDataSource source;
    source.Open(folder + QLatin1Char('/'), QFileInfo(folder).fileName());
    return source;
}

TBookDataSource TBookDbcmanage::GetMobanDataSource(const QString& name) const
{
    const int id = GetMobanId(name);
    if (id < 0) {
        Warn(QStringLiteral("该模板库不存在！"));
        return TBookDataSource();
    }
    return MobanDataSourceOf(id);
}

int TBookDbcmanage::CreateLibraryFiles(const TBookDataSource& dataSource, TTreeNodes& nodes) const
{
    if (dataSource.MdbFile.isEmpty())
        return 0;
    const QString folder = FolderOf(dataSource.MdbFile);
    // The folder is claimed by creating it: a folder that exists belongs to
    // a library already, whose files must not be mixed with new ones.
    if (QFileInfo::exists(folder)) {
        Warn(QStringLiteral("模板库的文件夹已经存在，不能创建新的模板库：") + folder);
        return 0;
    }
    if (!QDir().mkdir(folder)) {
        Warn(QStringLiteral("模板库的文件夹不能创建：") + folder);
        return 0;
    }
    if (!CopyFileByStream(ExeDir + QStringLiteral("booktmp/book.mdb"), dataSource.MdbFile)) {
        DeleteDirectoryTree(folder);
        Warn(QStringLiteral("文件复制出错！"));
        return 0;
    }
    TWordDocumentDbc writer;
    if (!writer.SaveLibraryFile(dataSource.LsFile, nodes)) {
        writer.Close();
        DeleteDirectoryTree(folder);
        return 0;
    }
    return 1;
}

namespace {

// Where a folder found at a new library's place is moved: beside it, under
// a name no library folder has, stamped with the time it was moved.
QString AsideName(const QString& place)
{
    const QString stamped =
        place + QStringLiteral(".unregistered-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stamped;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stamped + QLatin1Char('-') + QString::number(n);
    return aside;
}

}  // namespace

// The folder at the place of the library being made belongs to no library:
// the new row's id is in no committed row, and the write lock held keeps
// anyone else from registering it meanwhile. It is what an earlier creation
// left that was stopped before its row was committed (an id whose row was
// never committed is handed out again). It is moved aside rather than
// deleted: a registry put back from an older copy hands out ids again whose
// folders may hold a deleted library's documents.
bool TBookDbcmanage::ClearLibraryPlace(int id) const
{
    const QString place = MobanFolderOf(id);
    const QFileInfo found(place);
    if (!found.exists() && !found.isSymLink())
        return true;
    if (QDir().rename(place, AsideName(place)))
        return true;
    Warn(QStringLiteral("模板库的文件夹已经存在，不能移开：") + place);
    return false;
}

// The row and the files are made as one: the row is written inside a
// transaction that is committed only once the files are all on the disk, so
// a crash leaves either the whole library or no row at all.
TAddMobanResult TBookDbcmanage::AddMobanLibrary(const QString& name) const
{
    std::unique_ptr<TKxTable> table = OpenMobanTable();
    if (!table)
        return TAddMobanResult::Failed;
    TKxTransaction transaction(table->Connection());
    table->Close();  // read again under the write lock
    if (!transaction.Active() || !table->Open()) {
        Warn(QStringLiteral("模板库登记表不能写入：") + table->Connection()->ErrorText());
        return TAddMobanResult::Failed;
    }
    table->First();
    if (table->Locate(QStringLiteral("mobanname"), name, LocateCaseInsensitive))
        return TAddMobanResult::NameTaken;
    if (!table->Append() || !table->FieldByName(QStringLiteral("mobanname")).SetAsString(name) || !table->Post()) {
        Warn(QStringLiteral("模板库登记表不能写入：") + table->ErrorText());
        return TAddMobanResult::Failed;
    }
    const std::optional<int32_t> added = table->FieldByName(QStringLiteral("ID")).AsId();
    if (!added || *added < 0) {
        WarnFarId(MobanTable);
        return TAddMobanResult::Failed;  // the row goes with the transaction
    }
    const int id = *added;
    if (!ClearLibraryPlace(id))
        return TAddMobanResult::Failed;  // the row goes with the transaction
    const TBookDataSource dataSource = MobanDataSourceOf(id);
    TTreeNodes nodes;
    nodes.Add(name)->SetImages(10, 11);
    if (CreateLibraryFiles(dataSource, nodes) != 1)
        return TAddMobanResult::Failed;
    // The new folder's entry, and the one moved aside, reach the disk before
    // the row that names them.
    if (!SyncToDisk(GetManageDbcDir()) || !transaction.Commit()) {
        DeleteDirectoryTree(FolderOf(dataSource.MdbFile));
        Warn(QStringLiteral("模板库登记表不能写入：") + table->Connection()->ErrorText());
        return TAddMobanResult::Failed;
    }
    return TAddMobanResult::Added;
}

// ---- opening libraries ----

TBookDataSource TBookDbcmanage::GetUserDataSource() const
{
    TBookDataSource source;
    source.Open(GetUserDir(), QStringLiteral("book"));
    return source;
}

bool TBookDbcmanage::IsUserLibraryBusy() const
{
    return !GetUserDataSource().TryOpenLibraryFile(kOpenReadDenyWrite);
}

std::unique_ptr<TWordDocumentDbc> TBookDbcmanage::OpenLibrary(const OpenVariant& variant, TTreeNodes* view,
                                                              const QString& name, QString& errorText) const
{
    if (!view)
        return nullptr;
    if (variant.moban && view->TopCount() > 0) {
        errorText = QStringLiteral("节点正在被使用！");
        return nullptr;
    }
    if (variant.moban && name.isEmpty())
        return nullptr;
    const TBookDataSource source = variant.moban ? GetMobanDataSource(name) : GetUserDataSource();
    const int32_t mode = variant.editing ? kOpenReadWriteExclusive : kOpenReadWriteDenyNone;
    if (!source.DatabaseExists() || !source.TryOpenLibraryFile(mode)) {
        errorText = LibraryBusyOrMissing;
        return nullptr;
    }
    auto library = std::make_unique<TWordDocumentDbc>();
    library->Attach(source, view);
    // Another user may take the tree file between the probe and the load.
    // Tidying writes, so it waits for the rights.
    if (!library->LoadTreeUntidied(mode)) {
        errorText = LibraryBusyOrMissing;
        return nullptr;
    }
    if (!variant.moban) {
        library->TidyLibrary();
        return library;
    }
    // The rights sit on the top node: a library without one cannot be
    // judged, so it is not opened.
    if (view->TopCount() == 0) {
        errorText = QStringLiteral("该模板库没有任何节点，不能打开！");
        return nullptr;
    }
    if (!RightAllows(GetNodeRight(view->TopItem(0)), variant.editing)) {
        errorText = variant.editing ? QStringLiteral("当前用户不能修改该模板库！")
                                    : QStringLiteral("当前用户不能使用该模板库！");
        return nullptr;
    }
    if (RightAllows(GetNodeRight(view->TopItem(0)), true))
        library->TidyLibrary();
    return library;
}

std::unique_ptr<TWordDocumentDbc> TBookDbcmanage::OpenMobanForUse(TTreeNodes* view, const QString& name,
                                                                  QString& errorText) const
{
    return OpenLibrary({true, false}, view, name, errorText);
}

std::unique_ptr<TWordDocumentDbc> TBookDbcmanage::OpenMobanForEdit(TTreeNodes* view, const QString& name,
                                                                   QString& errorText) const
{
    return OpenLibrary({true, true}, view, name, errorText);
}

std::unique_ptr<TWordDocumentDbc> TBookDbcmanage::OpenUserLibraryShared(TTreeNodes* view, QString& errorText) const
{
    return OpenLibrary({false, false}, view, QString(), errorText);
}

std::unique_ptr<TWordDocumentDbc> TBookDbcmanage::OpenUserLibraryExclusive(TTreeNodes* view,
                                                                           QString& errorText) const
{
    return OpenLibrary({false, true}, view, QString(), errorText);
}

int TBookDbcmanage::GetNodeRight(const TTreeNode* node) const
{
    const auto* rights = node ? node->DataAs<TIdMulu>() : nullptr;
    if (!rights || IsManager(CurrentUser))
        return 1;
    return rights->GetRight(PeopleIdOrNone(CurrentUser));
}

}  // namespace praxel
