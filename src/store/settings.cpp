#include "settings.h"

#include "database.h"
#include "numbers.h"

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
bool applyOption(StationState& state, int id, const QString& value, Failure& failure) {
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
    auto query = db ? db->query(QStringLiteral("select * from options Order BY Option_ID"), {},
                                &failure)
                    : std::nullopt;
    if (!query) {
        dialogs.failureBox(failure, QStringLiteral("Retrieve Settings"));
        return false;
    }
    while (query->next()) {
        const QVariant id = query->value(QStringLiteral("Option_ID"));
        const QString value = query->value(QStringLiteral("Option_Value")).toString();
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
    if (!db)
        return false;
    auto rows = db->select(QStringLiteral("select rowid from options WHERE Option_ID=? LIMIT 1"),
                           {optionId}, failure);
    if (!rows)
        return false;
    if (rows->empty())
        return db->insert(QStringLiteral("Options"),
                          {{"Option_ID", optionId}, {"Option_Value", value}}, failure);
    return db->exec(QStringLiteral("UPDATE Options SET Option_Value=? WHERE rowid=?"),
                    {value, rows->front().value(0)}, failure);
}

} // namespace tarvo::store
