/*
 * Reads and writes the station's numbered option rows and turns them into typed values.
 * readSettings starts from the caller's defaults and lets applyOption overwrite the field of each
 * known number, stopping at the first failure. Saving goes through saveSetting, which updates a
 * row or inserts one, with the value passed as text. Failures come back as results, so a caller
 * checks the status to know whether the reading got to the end.
 */
#include "store/settings.h"

#include "core/numbers.h"
#include "store/database.h"

namespace tarvo::store {

QString lineSortFor(qint16 defaultLineSort) {
    switch (defaultLineSort) {
    case 1:
        return QStringLiteral("DESCRIPTION");
    case 2:
        return QStringLiteral("SALES_CATEGORY, DESCRIPTION");
    case 3:
        return QStringLiteral("LINE_NUMBER");
    // Every other number, the initial 0 included, gives this order.
    default:
        return QStringLiteral("SECTION, LOCATION, DESCRIPTION");
    }
}

QString withTrailingSeparator(const QString& path) {
    // " C:/app " becomes "C:/app/", "C:\app\" stays as it is, and an empty path becomes "/".
    const QString trimmed = path.trimmed();
    if (trimmed.endsWith(u'/') || trimmed.endsWith(u'\\'))
        return trimmed;
    return trimmed + u'/';
}

namespace {

// Applies one row; the failure when its value does not convert. A missing
// value (Null) fits none of the settings 13 to 18.
Result<void> applyOption(Settings& settings, int id, const QVariant& stored) {
    // Without this check a Null would turn into an empty text and be stored as a path or section.
    // DefaultLineSortOption lies outside the range: its Null becomes an empty text, which
    // isNumeric rejects, and the row is skipped.
    if (stored.isNull() && id >= HostPathOption && id < DefaultLineSortOption)
        return Failure{94, QStringLiteral("Invalid use of Null")};
    const QString value = stored.toString();
    switch (id) {
    case HostPathOption:
        settings.hostPath = value;
        return {};
    case WorkSectionOption:
        settings.workSection = value;
        return {};
    case UserNumberOption:
    case ScanEachLimitOption:
        // The width of 32 bits matches the fields, so the cast below loses nothing.
        if (auto n = toWholeNumber(value, 32)) {
            (id == UserNumberOption ? settings.userNumber : settings.scanEachLimit) = qint32(*n);
            return {};
        } else {
            return n.failure();
        }
    case QuantityEntryModeOption:
    case ExitSignOffModeOption:
        // These fields are 16 bits wide: 32767 is taken, while 32768 is a failure and leaves the
        // field alone.
        if (auto n = toWholeNumber(value, 16)) {
            (id == QuantityEntryModeOption ? settings.quantityEntryMode
                                           : settings.exitSignOffMode) = qint16(*n);
            return {};
        } else {
            return n.failure();
        }
    case DefaultLineSortOption:
        // Text such as "abc" keeps the line sort in place, whereas a numeric one beyond 16 bits,
        // such as 32768, still fails.
        if (!isNumeric(value))
            return {}; // skipped, not a failure
        if (auto n = toWholeNumber(value, 16)) {
            settings.defaultLineSort = qint16(*n);
            return {};
        } else {
            return n.failure();
        }
    // Numbers outside 13 to 19 count as success, so the reading goes on past them.
    default:
        return {};
    }
}

} // namespace

Settings Settings::defaultsFor(const QString& appPath, qint16 defaultLineSort) {
    Settings settings;
    settings.hostPath = withTrailingSeparator(appPath);
    settings.defaultLineSort = defaultLineSort;
    return settings;
}

SettingsRead readSettings(Database& db, Settings defaults) {
    SettingsRead read{std::move(defaults), {}};
    // Among rows of the same number the one added last is read last and wins.
    const auto rows = db.select(QStringLiteral("select * from options Order BY Option_ID, rowid"));
    if (!rows) {
        read.status = rows.failure();
        return read;
    }
    for (const Record& row : *rows) {
        const QVariant id = row.value(QStringLiteral("Option_ID"));
        const QVariant value = row.value(QStringLiteral("Option_Value"));
        if (id.isNull())
            continue;
        // With rows 13, 15 and 16, a failure at 15 returns the new hostPath and the default
        // quantityEntryMode.
        read.status = applyOption(read.settings, id.toInt(), value);
        if (!read.status)
            return read;
    }
    return read;
}

Result<void> saveSetting(const QString& dbPath, int optionId, const QString& value) {
    auto db = Database::open(dbPath);
    if (!db)
        return db.failure();
    return saveSetting(*db, optionId, value);
}

Result<void> saveSetting(Database& db, int optionId, const QString& value) {
    const auto rows = db.select(QStringLiteral("select rowid from options WHERE Option_ID=? "
                                               "ORDER BY rowid LIMIT 1"),
                                {optionId});
    if (!rows)
        return rows.failure();
    if (rows->empty())
        return db.insert(QStringLiteral("Options"),
                         {{"Option_ID", optionId}, {"Option_Value", value}});
    return db.exec(QStringLiteral("UPDATE Options SET Option_Value=? WHERE rowid=?"),
                   {value, rows->front().value(0)});
}

Result<std::optional<QString>> storedSetting(Database& db, int optionId) {
    const QString lastRow = QStringLiteral("SELECT Option_Value FROM Options WHERE Option_ID=? "
                                           "ORDER BY rowid DESC LIMIT 1");
    const auto rows = db.select(lastRow, {optionId});
    if (!rows)
        return rows.failure();
    if (rows->empty())
        return std::optional<QString>();
    // A row with a Null value comes back as a text without characters, unlike a missing row, which
    // gives no value.
    return std::optional<QString>(rows->front().value(0).toString());
}

Result<void> saveHostSettings(Database& db, const QString& hostPath, const QString& section) {
    if (auto saved = saveSetting(db, HostPathOption, hostPath); !saved)
        return saved;
    return saveSetting(db, WorkSectionOption, section);
}

Result<QStringList> sectionChoices(Database& db) {
    const auto rows =
        db.select(QStringLiteral("SELECT PickArea FROM Areas ORDER BY PickArea COLLATE NOCASE"));
    if (!rows)
        return rows.failure();
    QStringList sections{QStringLiteral("ALL")};
    for (const auto& row : *rows) {
        // An area without a code cannot be a section.
        const QString area = row.value(0).toString();
        // Comparing with the last entry drops a repeat that directly follows: rows A1, A1, B2 give
        // ALL, A1, B2.
        if (!area.isEmpty() && area != sections.last())
            sections << area;
    }
    return sections;
}

} // namespace tarvo::store
