#include "host/reference_files.h"

#include "core/numbers.h"
#include "core/station_log.h"
#include "host/codepage.h"
#include "host/host_files.h"
#include "host/host_wait.h"
#include "store/database.h"
#include "store/settings.h"
#include "store/users.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvo::host {

namespace {

constexpr int fieldCount = 5;

// The host folder may come from a system that ignores letter case.
QString findHostFile(const QString& hostPath, const QString& name) {
    return onHost([&]() -> QString {
        if (hostPath.isEmpty())
            return {};
        const QFileInfo exact(hostPath + name);
        if (exact.isFile())
            return exact.filePath();
        const QDir folder = exact.dir();
        for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden)) {
            if (entry.compare(exact.fileName(), Qt::CaseInsensitive) == 0)
                return folder.filePath(entry);
        }
        return {};
    });
}

std::optional<QStringList> readLines(const QString& path, Failure& failure) {
    QByteArray bytes;
    if (!readFile(path, bytes, &failure))
        return std::nullopt;
    return hostLines(bytes);
}

// One reference file: its table work runs in one transaction, committed
// also when a line fails so that the rows stored before it stay.
struct Import {
    QString fileName;
    QString title;
    QString clearSql; // empties the table first; none when empty
    std::function<bool(store::Database&, const QString& line, Failure&)> storeLine;
};

void runImport(const StationState& state, Dialogs& dialogs, const Import& import,
               const Progress& progress) {
    log::StepLog logged(log::host(), QStringLiteral("refresh"), {});
    logged.outcome(import.fileName + QStringLiteral(" not on the host"));
    const QString path = findHostFile(state.hostPath, import.fileName);
    if (path.isEmpty())
        return;
    logged.outcome(import.fileName + QStringLiteral(" not loaded"));
    Failure failure;
    const auto lines = readLines(path, failure);
    auto db = lines ? store::Database::open(state.dbPath, &failure) : std::nullopt;
    if (!db || !db->transaction(&failure)) {
        dialogs.failureBox(failure, import.title);
        return;
    }
    bool stored = import.clearSql.isEmpty() || db->exec(import.clearSql, {}, &failure);
    const int total = int(lines->size());
    if (progress)
        progress(0, total);
    for (int i = 0; stored && i < total; ++i) {
        stored = import.storeLine(*db, lines->at(i), failure);
        // The import stops at the line; the message says which it is.
        if (!stored)
            failure.description += QStringLiteral(" (%1 line %2)").arg(import.fileName).arg(i + 1);
        if (progress)
            progress(i + 1, total);
    }
    Failure commitFailure;
    const bool committed = db->commit(&commitFailure);
    if (!committed)
        db->rollback();
    logged.outcome(stored && committed
                       ? import.fileName + QStringLiteral(": %1 lines loaded").arg(total)
                       : import.fileName + QStringLiteral(" stopped: ") +
                             (stored ? commitFailure : failure).text());
    if (!stored)
        dialogs.failureBox(failure, import.title);
    if (!committed)
        dialogs.failureBox(commitFailure, import.title);
}

// "nn~text": a category number (12 or less) names that category; a higher
// number is a setting that the host sends.
bool storeCategoryLine(store::Database& db, const QString& line, Failure& failure) {
    if (line.size() < 3) {
        failure = {5, QStringLiteral("Line shorter than three characters")};
        return false;
    }
    const auto number = toWholeNumber(line.left(2), 32, &failure);
    if (!number)
        return false;
    const QString text = line.mid(3);
    if (*number > 12)
        return store::saveSetting(db, int(*number), text, &failure);
    const auto rows = db.select(QStringLiteral("SELECT rowid FROM Sales_categories "
                                               "WHERE Sales_category=? ORDER BY rowid LIMIT 1"),
                                {*number}, &failure);
    if (!rows)
        return false;
    if (rows->empty())
        return true; // categories are delivered with the station, never added
    return db.exec(QStringLiteral("UPDATE Sales_categories SET Category_Desc=? WHERE rowid=?"),
                   {text, rows->front().value(0)}, &failure);
}

bool storeAreaLine(store::Database& db, const QString& line, Failure& failure) {
    const QStringList fields = tildeFields(line);
    const auto category = toWholeNumber(fields[0], 32, &failure);
    return category && db.insert(QStringLiteral("Areas"),
                                 {{"Sales_Category", qint32(*category)},
                                  {"PickArea", fields[1]},
                                  {"PickAreaDescription", fields[2]}},
                                 &failure);
}

} // namespace

QStringList hostLines(QByteArrayView bytes) {
    const QString text = decode1252(bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r')
            continue;
        lines << text.mid(start, i - start);
        if (i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QStringList tildeFields(const QString& line) {
    // Empty fields are the empty text: a Null would reach the tables as a
    // missing value.
    auto field = [](QStringView text) {
        return text.isEmpty() ? QStringLiteral("") : text.toString();
    };
    QStringList fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size() && fields.size() < fieldCount; ++i) {
        if (line[i] != u'~')
            continue;
        fields << field(QStringView(line).sliced(start, i - start));
        start = i + 1;
    }
    if (fields.size() < fieldCount)
        fields << field(QStringView(line).sliced(start));
    while (fields.size() < fieldCount)
        fields << QStringLiteral("");
    return fields;
}

void retrieveCategories(const StationState& state, Dialogs& dialogs) {
    runImport(state, dialogs,
              {QStringLiteral("scats.dat"),
               QStringLiteral("Retrieve Category Info"),
               {},
               storeCategoryLine},
              {});
}

void retrieveUsers(const StationState& state, Dialogs& dialogs, const Progress& progress) {
    const QString title = QStringLiteral("Retrieve User Info");
    auto storeUser = [&](store::Database& db, const QString& line, Failure& failure) {
        const QStringList fields = tildeFields(line);
        if (fields[3] == u"0") {
            dialogs.messageBox(QStringLiteral("Invalid User Number (Zero Entry) - User ") +
                                   fields[0] + QStringLiteral(" is not available."),
                               title);
            return true;
        }
        return store::addUser(db, fields[0], fields[1], fields[2], fields[3], &failure);
    };
    runImport(state, dialogs,
              {QStringLiteral("eu.dat"), title, QStringLiteral("delete from users"), storeUser},
              progress);
}

void retrieveAreas(const StationState& state, Dialogs& dialogs) {
    runImport(state, dialogs,
              {QStringLiteral("area.dat"), QStringLiteral("Retrieve Area Info"),
               QStringLiteral("delete from areas"), storeAreaLine},
              {});
}

void refreshFromHost(const StationState& state, Dialogs& dialogs, const Progress& progress) {
    retrieveCategories(state, dialogs);
    retrieveUsers(state, dialogs, progress);
    retrieveAreas(state, dialogs);
}

} // namespace tarvo::host
