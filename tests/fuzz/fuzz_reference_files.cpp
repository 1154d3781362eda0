// The refresh of reference data from the host: the input's parts between NUL
// bytes are "scats.dat", "eu.dat" and "area.dat", a file missing when its
// part is. The user file is cut after three lines, as each password hash
// takes its time. Each password is marked with a control byte found nowhere
// else in the input, so that a password shown or stored in the clear shows.

#include "core/numbers.h"
#include "fuzz_station.h"
#include "host/reference_files.h"
#include "station/host_steps.h"
#include "store/users.h"
#include "support/scripted_prompt.h"

using namespace tarvo;
using fuzz::check;

namespace {

constexpr char mark = '\x01';
constexpr int userLines = 3;

// The first lines of a user file, each password field starting with the mark.
QByteArray markedUsers(const QByteArray& bytes) {
    QByteArray users;
    int lines = 0;
    int tildes = 0;
    for (qsizetype i = 0; i < bytes.size() && lines < userLines; ++i) {
        const char c = bytes[i];
        users += c;
        if (c == '~' && ++tildes == 2)
            users += mark;
        if (c == '\r' || c == '\n') {
            tildes = 0;
            ++lines;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                users += bytes[++i];
        }
    }
    return users;
}

void checkNoMark(const QString& text, const char* what) {
    check(!text.contains(QChar(mark)), what);
}

void checkTables(const fuzz::FuzzStation& station, const QByteArray& users) {
    const testing::StationFolder& folder = station.folder();
    // Categories come with the station: the host names them, never adds one.
    check(folder
              .scalar("SELECT count(*) = 12 AND count(DISTINCT Sales_category) = 12 AND "
                      "min(Sales_category) = 1 AND max(Sales_category) = 12 "
                      "FROM Sales_categories")
              .toBool(),
          "categories 1 to 12 stay, once each");
    check(folder.scalar("SELECT count(*) FROM Options WHERE Option_ID <= 12").toInt() == 0,
          "the host sets only settings above 12");
    check(folder.scalar("SELECT count(*) FROM Users WHERE UserPassword NOT LIKE '$argon2id$%' "
                        "OR UserPassword IS NULL")
                  .toInt() == 0,
          "every stored password is an Argon2id hash");

    store::Database db = folder.db();
    for (const QString& table : db.tables()) {
        const auto rows = db.select(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        check(rows.ok(), "tables read");
        for (const store::Record& row : *rows)
            for (int i = 0; i < row.count(); ++i)
                checkNoMark(row.value(i).toString(), "no password in the clear in the store");
    }

    // The first user stored is the first line not refused, and signs on with
    // its password.
    const auto stored = db.select(
        QStringLiteral("SELECT UserID, UserName, UserPassword FROM Users ORDER BY rowid LIMIT 1"));
    check(stored.ok(), "users read");
    if (stored->empty())
        return;
    for (const QString& line : host::hostLines(users)) {
        const QStringList fields = host::tildeFields(line);
        // Any number text of the value 0 is refused.
        if (const auto number = toWholeNumber(fields[3], 32); number && *number == 0)
            continue;
        const store::Record& user = stored->front();
        check(user.value(0).toString() == fields[0] && user.value(1).toString() == fields[1],
              "user stored as the file has it");
        check(store::passwordMatches(fields[2], user.value(2).toString()),
              "the stored hash is the password's");
        return;
    }
    check(false, "a stored user comes from a line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::FuzzStation station;
    station.resetDatabase();
    std::vector<QByteArray> parts = fuzz::splitInput(data, size);
    for (QByteArray& part : parts)
        part.replace(mark, "");
    if (parts.size() > 1)
        parts[1] = markedUsers(parts[1]);
    const char* const names[] = {"scats.dat", "eu.dat", "area.dat"};
    for (std::size_t i = 0; i < 3; ++i)
        fuzz::FuzzStation::placeFile(station.hostPath() + QLatin1String(names[i]),
                                     i < parts.size() ? std::optional(parts[i]) : std::nullopt);

    StationState state = station.state();
    testing::ScriptedPrompt prompt;
    Dialogs dialogs(state, prompt);
    store::Session session(state.dbPath);
    refreshFromHost(state, session, dialogs);

    for (const testing::PromptRecord& shown : prompt.records)
        checkNoMark(shown.title + shown.text + shown.detail, "no password in a message");
    checkTables(station, parts.size() > 1 ? parts[1] : QByteArray());
    return 0;
}
