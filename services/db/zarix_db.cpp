// Named connections over the database seam, queries over one prepared statement each, and
// validation messages.
#include "services/db/zarix_db.h"

#include "platform/rtl/strings.h"
#include "platform/ui/message_box.h"
#include "services/db/db_backend.h"
#include "services/log_point.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <variant>

namespace zarix {

ZARIX_DEFINE_EXCEPTION(EDatabaseError)

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

void RaiseOn(const TDBConnection& c, std::string_view what, const std::string& sql) {
    std::string message = "Database error on connection " + Quoted(c.Name()) + ": " + std::string(what);
    if (!sql.empty()) message += " (SQL: " + sql + ")";
    throw EDatabaseError(message);
}

// SQLite stops reading SQL at a NUL byte and libpq takes C strings; refusing such text beats
// running half of it.
void CheckSqlText(const TDBConnection& c, const std::string& sql) {
    if (sql.find('\0') != std::string::npos) RaiseOn(c, "the SQL text contains a NUL character", {});
    if (sql.size() >= static_cast<std::size_t>(INT_MAX)) RaiseOn(c, "the SQL text is too long", {});
}

bool IsServerURL(std::string_view Location) {
    return Location.starts_with("postgresql://") || Location.starts_with("postgres://");
}

std::string DisplayedLocation(const std::string& Location) {
    if (!IsServerURL(Location)) return Location;
    std::string shown = Location;
    // postgresql://user:password@host/...: the password lies between the first ":" and the
    // last "@" before the path.
    const std::size_t start = shown.find("://") + 3;
    const std::size_t end = std::min(shown.find_first_of("/?", start), shown.size());
    const std::size_t at = shown.rfind('@', end);
    const std::size_t colon = shown.find(':', start);
    if (at != std::string::npos && at >= start && colon != std::string::npos && colon < at)
        shown.replace(colon + 1, at - colon - 1, "***");
    // ...?password=secret&...
    for (std::size_t key = shown.find("password=", start); key != std::string::npos; key = shown.find("password=", key + 1)) {
        if (shown[key - 1] != '?' && shown[key - 1] != '&') continue;
        const std::size_t value = key + 9;
        shown.replace(value, std::min(shown.find('&', value), shown.size()) - value, "***");
    }
    return shown;
}

// ---------------------------------------------------------------------------------------------
// TDBInterface

ZARIX_DEFINE_CLASS(TDBInterface)

TDBInterface::TDBInterface() = default;

TDBInterface::~TDBInterface() {
    std::lock_guard guard(FLock);
    FConnections.clear();
}

TDBInterface& DBInt() { return TSingleton::Instance<TDBInterface>(); }

void TDBInterface::OpenConnection(const std::string& Name, const std::string& FileName) {
    OpenConnection(Name, FileName, TDBOpenMode::omCreate);
}

void TDBInterface::OpenConnection(const std::string& Name, const std::string& FileName, TDBOpenMode Mode) {
    if (Name.empty()) throw EDatabaseError("Cannot open a connection without a name");
    if (FileName.empty()) throw EDatabaseError("Cannot open connection " + Quoted(Name) + ": no database file given");

    const std::string prefix =
        "Cannot open database " + Quoted(DisplayedLocation(FileName)) + " as connection " + Quoted(Name) + ": ";
    std::shared_ptr<TDBConnection> connection = IsServerURL(FileName)
                                                    ? OpenPgConnection(Name, FileName, prefix)
                                                    : OpenSQLiteConnection(Name, FileName, Mode, prefix);

    // The replaced connection is released after the lock, since closing it may wait on the database.
    std::shared_ptr<TDBConnection> previous;
    {
        std::lock_guard guard(FLock);
        previous = std::exchange(FConnections[UpperCase(Name)], std::move(connection));
    }
}

void TDBInterface::CloseConnection(const std::string& Name) {
    std::shared_ptr<TDBConnection> closing;
    {
        std::lock_guard guard(FLock);
        const auto it = FConnections.find(UpperCase(Name));
        if (it == FConnections.end()) return;
        // Released after the lock, like a replaced connection.
        closing = std::move(it->second);
        FConnections.erase(it);
    }
}

bool TDBInterface::HasConnection(const std::string& Name) const {
    std::lock_guard guard(FLock);
    return FConnections.contains(UpperCase(Name));
}

std::shared_ptr<TDBConnection> TDBInterface::Connection(const std::string& Name) const {
    std::lock_guard guard(FLock);
    const auto it = FConnections.find(UpperCase(Name));
    if (it == FConnections.end()) throw EDatabaseError("Connection " + Quoted(Name) + " is not open");
    return it->second;
}

std::string TDBInterface::ConnectionFileName(const std::string& Name) const { return Connection(Name)->FileName(); }

TDBDialect TDBInterface::Dialect(const std::string& Name) const { return Connection(Name)->Dialect(); }

void TDBInterface::ExecSQL(const std::string& Name, const std::string& Sql) {
    Log(lcDB, [&] { return Name + ": " + std::string(FirstLineOf(Sql)); });
    Connection(Name)->ExecScript(Sql);
}

// ---------------------------------------------------------------------------------------------
// TDBQuery

struct TDBQuery::TImpl {
    std::string Sql;
    std::string ConnectionName;
    // Declared before the statement so it is released after it.
    std::shared_ptr<TDBConnection> Connection;
    std::unique_ptr<TDBStatement> Statement;
    std::vector<std::string> Columns;
    bool HasRow = false;
    std::vector<std::pair<std::variant<int, std::string>, Variant>> Params;

    [[noreturn]] void Raise(std::string_view what) const {
        std::string message = "Query on connection " + Quoted(ConnectionName) + ": " + std::string(what);
        message += " (SQL: " + Sql + ")";
        throw EDatabaseError(message);
    }

    void RequireOpen(std::string_view action) const {
        if (!Statement) Raise(std::string(action) + " needs an open query");
    }

    int ColumnIndex(const std::string& name) const {
        // The message is made only when it is needed: grids read every cell by name.
        if (!Statement) RequireOpen("Reading field " + Quoted(name));
        for (std::size_t i = 0; i < Columns.size(); ++i)
            if (SameText(Columns[i], name)) return static_cast<int>(i);
        Raise("Field " + Quoted(name) + " not found");
    }

    int CurrentColumn(const std::string& name) const {
        const int index = ColumnIndex(name);
        if (!HasRow) Raise("Cannot read field " + Quoted(name) + ": no current row, the query is at its end");
        return index;
    }

    void Prepare() {
        Log(lcDB, [&] { return ConnectionName + ": " + std::string(FirstLineOf(Sql)); });
        std::unique_ptr<TDBStatement> statement = Connection->Prepare(Sql);
        for (const auto& [key, value] : Params) BindOne(*statement, key, value);
        Statement = std::move(statement);
    }

    // A server describes the columns only once the statement has run.
    void ReadColumns() {
        const int count = Statement->ColumnCount();
        Columns.clear();
        for (int i = 0; i < count; ++i) Columns.push_back(Statement->ColumnName(i));
    }

    void BindOne(TDBStatement& stmt, const std::variant<int, std::string>& key, const Variant& value) const {
        int index = 0;
        if (const int* position = std::get_if<int>(&key)) {
            index = *position;
            const int count = stmt.ParamCount();
            if (index < 1 || index > count)
                Raise("Parameter " + IntToStr(index) + " out of range, the statement has " + IntToStr(count));
        } else {
            const std::string& name = std::get<std::string>(key);
            if (!name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$'))
                index = stmt.ParamIndex(name);
            else
                for (const char* prefix : {":", "@", "$"})
                    if (index == 0) index = stmt.ParamIndex(prefix + name);
            if (index == 0) Raise("Parameter " + Quoted(name) + " not found");
        }
        if (const std::string error = stmt.Bind(index, value); !error.empty())
            Raise("Cannot bind parameter " + IntToStr(index) + ": " + error);
    }

    // Moves to the next row. On an error the statement is released first, so a failed query is
    // simply closed rather than left half-way.
    void Step() {
        try {
            HasRow = Statement->Step();
        } catch (...) {
            Release();
            throw;
        }
    }

    void Release() noexcept {
        Statement.reset();
        Connection.reset();
        Columns.clear();
        HasRow = false;
    }

    void SetParam(std::variant<int, std::string> key, const Variant& value) {
        for (auto& param : Params)
            if (param.first == key) {
                param.second = value;
                return;
            }
        Params.emplace_back(std::move(key), value);
    }
};

namespace {

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

// A moved-from query has no state; every operation on it raises or answers "closed".
template <class Impl>
Impl& LiveQuery(const std::unique_ptr<Impl>& impl) {
    if (!impl) throw EDatabaseError("The query was moved to another object");
    return *impl;
}

}  // namespace

TDBQuery::TDBQuery(const std::string& Sql, const std::string& ConnectionName) : FImpl(std::make_unique<TImpl>()) {
    FImpl->Sql = Sql;
    FImpl->ConnectionName = ConnectionName;
}

TDBQuery::~TDBQuery() = default;
TDBQuery::TDBQuery(TDBQuery&& Other) noexcept = default;
TDBQuery& TDBQuery::operator=(TDBQuery&& Other) noexcept = default;

const std::string& TDBQuery::SQL() const noexcept { return FImpl ? FImpl->Sql : EmptyText(); }
const std::string& TDBQuery::ConnectionName() const noexcept { return FImpl ? FImpl->ConnectionName : EmptyText(); }

void TDBQuery::Open() {
    TImpl& q = LiveQuery(FImpl);
    q.Release();
    try {
        q.Connection = DBInt().Connection(q.ConnectionName);
        q.Prepare();
        q.Step();
        q.ReadColumns();
    } catch (...) {
        q.Release();
        throw;
    }
}

int TDBQuery::ExecSQL() {
    TImpl& q = LiveQuery(FImpl);
    Open();
    while (q.HasRow) q.Step();
    const int changed = q.Statement->Changes();
    q.Release();
    return changed;
}

void TDBQuery::Close() noexcept {
    if (FImpl) FImpl->Release();
}

bool TDBQuery::Active() const noexcept { return FImpl && FImpl->Statement; }
bool TDBQuery::Eof() const noexcept { return !FImpl || !FImpl->HasRow; }

void TDBQuery::Next() {
    TImpl& q = LiveQuery(FImpl);
    q.RequireOpen("Next");
    if (!q.HasRow) q.Raise("Next called at the end of the rows");
    q.Step();
}

int TDBQuery::FieldCount() const noexcept { return FImpl ? static_cast<int>(FImpl->Columns.size()) : 0; }

std::string TDBQuery::FieldName(int Index) const {
    TImpl& q = LiveQuery(FImpl);
    q.RequireOpen("FieldName");
    if (Index < 0 || Index >= static_cast<int>(q.Columns.size()))
        q.Raise("Field index " + IntToStr(Index) + " out of range, the query has " + IntToStr(q.Columns.size()) +
                " fields");
    return q.Columns[static_cast<std::size_t>(Index)];
}

std::string TDBQuery::FieldByName(const std::string& Name) const {
    TImpl& q = LiveQuery(FImpl);
    // Checked before the statement is touched: a closed query has none.
    const int index = q.CurrentColumn(Name);
    return q.Statement->Text(index);
}

std::string TDBQuery::Fields(int Index) const {
    TImpl& q = LiveQuery(FImpl);
    if (!q.Statement) q.RequireOpen("Reading field " + IntToStr(Index));
    if (Index < 0 || static_cast<std::size_t>(Index) >= q.Columns.size())
        q.Raise("Field index " + IntToStr(Index) + " out of range, the query has " + IntToStr(q.Columns.size()) +
                " fields");
    if (!q.HasRow) q.Raise("Cannot read field " + IntToStr(Index) + ": no current row, the query is at its end");
    return q.Statement->Text(Index);
}

bool TDBQuery::FieldIsNull(const std::string& Name) const {
    TImpl& q = LiveQuery(FImpl);
    const int index = q.CurrentColumn(Name);
    return q.Statement->IsNull(index);
}

void TDBQuery::Bind(int Index, const Variant& Value) {
    TImpl& q = LiveQuery(FImpl);
    if (Index < 1) q.Raise("Parameter index " + IntToStr(Index) + " out of range, parameters count from 1");
    q.SetParam(Index, Value);
}

void TDBQuery::ParamByName(const std::string& Name, const Variant& Value) {
    TImpl& q = LiveQuery(FImpl);
    if (Name.empty()) q.Raise("A parameter needs a name");
    q.SetParam(Name, Value);
}

void TDBQuery::ClearParams() noexcept {
    if (FImpl) FImpl->Params.clear();
}

// ---------------------------------------------------------------------------------------------
// TValidation

ZARIX_DEFINE_CLASS(TValidation, ZARIX_PROPERTY(Caption, Caption, SetCaption), ZARIX_PROPERTY(Count, Count))

TValidation::TValidation(TComponent* AOwner) : TComponent(AOwner) {}
TValidation::~TValidation() = default;

void TValidation::Add(const std::string& Msg) { FMessages.push_back(Msg); }

void TValidation::Show() {
    if (FMessages.empty()) return;
    std::string text;
    for (const std::string& message : FMessages) {
        if (!text.empty()) text += '\n';
        text += message;
    }
    MessageBox(text, FCaption, MB_OK);
    // Cleared only once shown: a message box that fails leaves the messages for another try.
    FMessages.clear();
}

}  // namespace zarix
