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
    default:
        return QStringLiteral("SECTION, LOCATION, DESCRIPTION");
    }
}

QString withTrailingSeparator(const QString& path) {
    const QString trimmed = path.trimmed();
    if (trimmed.endsWith(u'/') || trimmed.endsWith(u'\\'))
        return trimmed;
    return trimmed + u'/';
}

namespace {

// Applies one row; false with the failure when its value does not convert.
// A missing value (Null) fits none of the settings 13 to 18.
bool applyOption(StationState& state, int id, const QVariant& stored, Failure& failure) {
    if (stored.isNull() && id >= HostPathOption && id < DefaultLineSortOption) {
        failure = {94, QStringLiteral("Invalid use of Null")};
        return false;
    }
    const QString value = stored.toString();
    switch (id) {
    case HostPathOption:
        state.hostPath = value;
        return true;
    case WorkSectionOption:
        state.workSection = value;
        return true;
    case UserNumberOption:
    case ScanEachLimitOption:
        if (auto n = toWholeNumber(value, 32, &failure)) {
            (id == UserNumberOption ? state.userNumber : state.scanEachLimit) = qint32(*n);
            return true;
        }
        return false;
    case QuantityEntryModeOption:
    case ExitSignOffModeOption:
        if (auto n = toWholeNumber(value, 16, &failure)) {
            (id == QuantityEntryModeOption ? state.quantityEntryMode : state.exitSignOffMode) =
                qint16(*n);
            return true;
        }
        return false;
    case DefaultLineSortOption:
        if (!isNumeric(value))
            return true; // skipped, not a failure
        if (auto n = toWholeNumber(value, 16, &failure)) {
            state.defaultLineSort = qint16(*n);
            return true;
        }
        return false;
    default:
        return true;
    }
}

} // namespace

bool retrieveSettings(StationState& state, QString& lineSortOrder, Dialogs& dialogs) {
    state.hostPath = withTrailingSeparator(state.appPath);
    state.userNumber = 0;
    state.workSection = QStringLiteral("ALL");
    state.quantityEntryMode = 0;
    state.scanEachLimit = 1;
    state.exitSignOffMode = 0;

    Failure failure;
    auto db = Database::open(state.dbPath, &failure);
    // Among rows of the same number the one added last is read last and wins.
    auto query = db ? db->query(QStringLiteral("select * from options Order BY Option_ID, rowid"),
                                {}, &failure)
                    : std::nullopt;
    if (!query) {
        dialogs.failureBox(failure, QStringLiteral("Retrieve Settings"));
        return false;
    }
    while (query->next()) {
        const QVariant id = query->value(QStringLiteral("Option_ID"));
        const QVariant value = query->value(QStringLiteral("Option_Value"));
        if (!id.isNull() && !applyOption(state, id.toInt(), value, failure)) {
            dialogs.failureBox(failure, QStringLiteral("Retrieve Settings"));
            return false;
        }
    }
    lineSortOrder = lineSortFor(state.defaultLineSort);
    return true;
}

bool saveSetting(const QString& dbPath, int optionId, const QString& value, Failure* failure) {
    auto db = Database::open(dbPath, failure);
    return db && saveSetting(*db, optionId, value, failure);
}

bool saveSetting(Database& db, int optionId, const QString& value, Failure* failure) {
    auto rows = db.select(QStringLiteral("select rowid from options WHERE Option_ID=? "
                                         "ORDER BY rowid LIMIT 1"),
                          {optionId}, failure);
    if (!rows)
        return false;
    if (rows->empty())
        return db.insert(QStringLiteral("Options"),
                         {{"Option_ID", optionId}, {"Option_Value", value}}, failure);
    return db.exec(QStringLiteral("UPDATE Options SET Option_Value=? WHERE rowid=?"),
                   {value, rows->front().value(0)}, failure);
}

bool saveSettings(StationState& state, Dialogs& dialogs, const QString& pathText,
                  const QString& section) {
    const QString title = QStringLiteral("Save Settings");
    if (dialogs.askOkCancel(QStringLiteral("OK to save settings ?"), title) == 2)
        return false;
    state.workSection = section;
    state.hostPath = withTrailingSeparator(pathText);
    Failure failure;
    if (!saveSetting(state.dbPath, HostPathOption, state.hostPath, &failure) ||
        !saveSetting(state.dbPath, WorkSectionOption, state.workSection, &failure)) {
        dialogs.failureBox(failure, title);
        return false;
    }
    dialogs.messageBox(QStringLiteral("Settings were saved. Please exit and restart the "
                                      "application."),
                       title);
    return true;
}

bool saveUser(const StationState& state, Dialogs& dialogs) {
    Failure failure;
    if (saveSetting(state.dbPath, UserNumberOption, QString::number(state.userNumber), &failure))
        return true;
    dialogs.failureBox(failure, QStringLiteral("Save User"));
    return false;
}

std::optional<QStringList> sectionChoices(const QString& dbPath, Failure* failure) {
    auto db = Database::open(dbPath, failure);
    auto rows = db ? db->select(QStringLiteral(
                                    "SELECT PickArea FROM Areas ORDER BY PickArea COLLATE NOCASE"),
                                {}, failure)
                   : std::nullopt;
    if (!rows)
        return std::nullopt;
    QStringList sections{QStringLiteral("ALL")};
    for (const auto& row : *rows) {
        // An area without a code cannot be a section.
        const QString area = row.value(0).toString();
        if (!area.isEmpty() && area != sections.last())
            sections << area;
    }
    return sections;
}

} // namespace tarvo::store
