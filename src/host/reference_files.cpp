#include "host/reference_files.h"

#include "core/numbers.h"
#include "host/codepage.h"
#include "host/host_files.h"
#include "host/host_wait.h"
#include "store/database.h"
#include "store/order_tables.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/settings.h"
#include "store/users.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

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

Result<QStringList> readLines(const QString& path) {
    const auto bytes = readFile(path);
    if (!bytes)
        return bytes.failure();
    return hostLines(*bytes);
}

// One reference file: its table work runs in one transaction, committed
// also when a line fails so that the rows stored before it stay.
struct Import {
    QString fileName;
    Result<void> (*clear)(store::Database&) = nullptr; // empties the table first
    std::function<Result<void>(store::Database&, const QString& line)> storeLine;
    // The rule a line breaks, checked before it is stored; empty when none.
    QString (*brokenRule)(const QString& line) = nullptr;
};

// The failure of the line that stopped a file, with where it stands and
// what it means for the lines after it.
Failure lineFailure(const Import& import, int lineNumber, bool more, const QString& rule,
                    Failure failure) {
    if (rule.isEmpty())
        failure.description += QStringLiteral(" (%1 line %2)").arg(import.fileName).arg(lineNumber);
    else
        failure = {5,
                   QStringLiteral("%1 line %2: %3").arg(import.fileName).arg(lineNumber).arg(rule)};
    if (more)
        failure.description +=
            QStringLiteral(". The rest of %1 was not loaded.").arg(import.fileName);
    return failure;
}

ReferenceLoad runImport(const QString& hostPath, store::Session& session, const Import& import,
                        const Progress& progress) {
    ReferenceLoad load;
    const QString path = findHostFile(hostPath, import.fileName);
    if (path.isEmpty())
        return load;
    load.found = true;
    const auto lines = readLines(path);
    if (!lines) {
        load.failure = lines.failure();
        return load;
    }
    const Result<store::Database*> opened = session.database();
    if (!opened) {
        load.failure = opened.failure();
        return load;
    }
    store::Database* db = *opened;
    if (const Result<void> begun = db->transaction(); !begun) {
        load.failure = begun.failure();
        return load;
    }
    load.read = true;
    Result<void> stored = import.clear ? import.clear(*db) : Result<void>();
    const int total = int(lines->size());
    load.lines = total;
    if (progress)
        progress(0, total);
    for (int i = 0; stored && i < total; ++i) {
        const QString rule = import.brokenRule ? import.brokenRule(lines->at(i)) : QString();
        stored = rule.isEmpty() ? import.storeLine(*db, lines->at(i)) : Result<void>(Failure{});
        // The import stops at the line; the message says which it is.
        if (!stored)
            stored = lineFailure(import, i + 1, i + 1 < total, rule, stored.failure());
        if (progress)
            progress(i + 1, total);
    }
    if (!stored)
        load.failure = stored.failure();
    if (const Result<void> committed = db->commit(); !committed) {
        db->rollback();
        load.commitFailure = committed.failure();
    }
    return load;
}

// "nn~text": a category number (12 or less) names that category; a higher
// number is a setting that the host sends.
Result<void> storeCategoryLine(store::Database& db, const QString& line) {
    if (line.size() < 3)
        return Failure{5, QStringLiteral("Line shorter than three characters")};
    const auto number = toWholeNumber(line.left(2), 32);
    if (!number)
        return number.failure();
    const QString text = line.mid(3);
    if (*number > 12)
        return store::saveSetting(db, int(*number), text);
    // Categories are delivered with the station, never added.
    return store::renameCategory(db, *number, text);
}

// A text longer than its column of the Areas table.
QString overlongAreaText(const QString& line) {
    const QStringList fields = tildeFields(line);
    const QList<store::ColumnDef>& columns = store::areaColumns();
    const struct {
        const QString& text;
        const char* column;
        const char* what;
    } texts[] = {{fields[1], "PickArea", "area code"},
                 {fields[2], "PickAreaDescription", "area description"}};
    for (const auto& t : texts) {
        const auto column = std::find_if(columns.begin(), columns.end(), [&](const auto& c) {
            return c.name == QLatin1String(t.column);
        });
        if (column != columns.end() && column->size > 0 && t.text.size() > column->size)
            return QStringLiteral("the %1 \"%2\" is longer than %3 characters")
                .arg(QLatin1String(t.what), t.text)
                .arg(column->size);
    }
    return {};
}

Result<void> storeAreaLine(store::Database& db, const QString& line) {
    const QStringList fields = tildeFields(line);
    const auto category = toWholeNumber(fields[0], 32);
    if (!category)
        return category.failure();
    return store::addArea(db, qint32(*category), fields[1], fields[2]);
}

} // namespace

QStringList hostLines(QByteArrayView bytes) {
    const QString text = decode1252(bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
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

QString referenceFileName(ReferenceFile file) {
    switch (file) {
    case ReferenceFile::Categories:
        return QStringLiteral("scats.dat");
    case ReferenceFile::Users:
        return QStringLiteral("eu.dat");
    case ReferenceFile::Areas:
        break;
    }
    return QStringLiteral("area.dat");
}

ReferenceLoad loadReferenceFile(ReferenceFile file, const QString& hostPath,
                                store::Session& session, const Progress& progress) {
    const QString name = referenceFileName(file);
    switch (file) {
    case ReferenceFile::Categories:
        return runImport(hostPath, session, {name, nullptr, storeCategoryLine}, progress);
    case ReferenceFile::Users: {
        QStringList zeroNumberUsers;
        // A user numbered 0 is left out, and the file goes on.
        auto storeUser = [&](store::Database& db, const QString& line) -> Result<void> {
            const QStringList fields = tildeFields(line);
            // Number 0 stands for nobody signed on: "00" or " 0" is that
            // number too.
            if (const auto number = toWholeNumber(fields[3], 32); number && *number == 0) {
                zeroNumberUsers << fields[0];
                return {};
            }
            return store::addUser(db, fields[0], fields[1], fields[2], fields[3]);
        };
        ReferenceLoad load =
            runImport(hostPath, session, {name, store::clearUsers, storeUser}, progress);
        load.zeroNumberUsers = zeroNumberUsers;
        return load;
    }
    case ReferenceFile::Areas:
        break;
    }
    return runImport(hostPath, session, {name, store::clearAreas, storeAreaLine, overlongAreaText},
                     progress);
}

} // namespace tarvo::host
