#include "host/reference_files.h"

#include "core/numbers.h"
#include "host/codepage.h"
#include "host/host_files.h"
#include "host/host_wait.h"
#include "store/database.h"
#include "store/order_tables.h"
#include "store/session.h"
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

Result<QStringList> readLines(const QString& path) {
    const auto bytes = readFile(path);
    if (!bytes)
        return bytes.failure();
    return hostLines(*bytes);
}

// A step of the store: false, with its failure, when it failed.
bool succeeded(const Result<void>& step, Failure& failure) {
    if (!step)
        failure = step.failure();
    return step.ok();
}

// One reference file: its table work runs in one transaction, committed
// also when a line fails so that the rows stored before it stay.
struct Import {
    QString fileName;
    Result<void> (*clear)(store::Database&) = nullptr; // empties the table first
    std::function<Result<void>(store::Database&, const QString& line)> storeLine;
};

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
    Failure failure;
    const Result<store::Database*> opened = session.database();
    if (!opened || !succeeded((*opened)->transaction(), failure)) {
        load.failure = opened ? failure : opened.failure();
        return load;
    }
    store::Database* db = *opened;
    load.read = true;
    bool stored = !import.clear || succeeded(import.clear(*db), failure);
    const int total = int(lines->size());
    load.lines = total;
    if (progress)
        progress(0, total);
    for (int i = 0; stored && i < total; ++i) {
        const auto line = import.storeLine(*db, lines->at(i));
        stored = line.ok();
        // The import stops at the line; the message says which it is.
        if (!stored) {
            failure = line.failure();
            failure.description += QStringLiteral(" (%1 line %2)").arg(import.fileName).arg(i + 1);
        }
        if (progress)
            progress(i + 1, total);
    }
    if (!stored)
        load.failure = failure;
    Failure commitFailure;
    if (!succeeded(db->commit(), commitFailure)) {
        db->rollback();
        load.commitFailure = commitFailure;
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
            if (fields[3] == u"0") {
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
    return runImport(hostPath, session, {name, store::clearAreas, storeAreaLine}, progress);
}

} // namespace tarvo::host
