/*
 * Fills a host data folder with orders made from a fixed catalogue and a fixed customer list.
 * generateHost creates the folders, writes the reference files, then draws the items of each
 * order, groups the lines by pick area and writes an index file and an order file per area.
 * Records are fields joined by tildes, and writeHostFile encodes them and ends them with CRLF. One
 * seeded generator is passed through all orders, so the order of its draws shapes the result; item
 * codes come from a generator of their own. The first failure stops the work and leaves its text
 * in *error.
 */
#include "demo/host_generator.h"

#include "host/codepage.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

namespace tarvo::tools {

namespace {

// One catalogue item. Lines not in units are ordered in the item's ordinary
// unit (a carton of cigarettes, a box or a case of the rest); `caseCount` of
// them make one shipping case, whose code counts them all in one scan.
struct Item {
    // Seeds the item's codes in indexLines and picks its shelf in orderLine, so changing it
    // changes both.
    int number;
    QString description;
    QString size;
    // Units in one ordinary unit, kept as text for the order line. orderLine also reads it as a
    // number, so it must hold digits only.
    QString pack;
    // 1 to 12, the position in the name list of writeReferenceFiles; it also decides the pick area
    // and the section.
    int category;
    double price;
    double retail;
    int caseCount;
};

// The list lives as long as the program. generateHost keeps pointers to its items, so it must stay
// one shared, unchanging list.
const QList<Item>& catalogue() {
    static const QList<Item> items = {
        {10011, "MARLOWE RED KINGS BOX", "KING", "10", 1, 58.40, 72.50, 50},
        {10012, "MARLOWE GOLD 100S", "100", "10", 1, 58.40, 72.50, 50},
        {10013, "CAMDEN BLUE KINGS", "KING", "10", 1, 61.10, 75.90, 50},
        {10014, "NORTHPORT MENTHOL 100S", "100", "10", 1, 55.25, 69.00, 50},
        {10015, "CAMDEN SILVER 100S BOX", "100", "10", 1, 61.10, 75.90, 50},
        {20021, "CRISPY POTATO CHIPS ORIG", "8OZ", "12", 2, 18.75, 35.88, 4},
        {20022, "CORN TORTILLA STRIPS", "10OZ", "12", 2, 16.20, 29.88, 4},
        {20023, "SALTED PEANUTS JAR", "16OZ", "12", 2, 31.40, 47.88, 2},
        {30031, "CHOCOLATE BAR MILK", "1.5OZ", "36", 3, 24.30, 45.00, 6},
        {30032, "PEANUT BUTTER CUPS", "1.6OZ", "36", 3, 25.10, 46.80, 6},
        {30033, "FRUIT CHEWS ASSORTED", "2OZ", "24", 3, 14.90, 28.80, 8},
        {30034, "CRÈME WAFERS VANILLA", "3OZ", "24", 3, 17.60, 31.20, 6},
        {40041, "COLA CLASSIC", "20OZ", "24", 4, 21.00, 47.76, 1},
        {40042, "LEMON LIME SODA", "20OZ", "24", 4, 21.00, 47.76, 1},
        {40043, "SPRING WATER", "16.9OZ", "24", 4, 6.50, 23.76, 1},
        {40044, "ICED TEA PEACH", "23OZ", "24", 4, 14.40, 23.76, 1},
        {50051, "BUTANE LIGHTERS DISPLAY", "EA", "50", 5, 27.50, 49.50, 10},
        {50052, "PAPER MATCHES 50CT", "50CT", "50", 5, 3.10, 9.50, 20},
        {60061, "BEEF JERKY ORIGINAL", "3.25OZ", "8", 6, 29.60, 55.92, 6},
        {60062, "MEAT STICKS SMOKED", "1OZ", "24", 6, 16.80, 35.76, 6},
        {70071, "ENERGY SHOT BERRY", "2OZ", "12", 7, 19.20, 35.88, 12},
        {80081, "PAIN RELIEF TABLETS", "2CT", "50", 8, 12.40, 24.50, 12},
        {90091, "AUTO AIR FRESHENER", "EA", "24", 9, 11.30, 35.76, 6},
        {11101, "PHONE CHARGER CABLE", "EA", "6", 11, 15.00, 47.94, 4},
        {12121, "DISPOSABLE RAZORS 5PK", "5PK", "12", 12, 18.90, 41.88, 6},
    };
    return items;
}

// The pick areas of the warehouse: cigarettes in a caged area, drinks in the
// cooler, everything else on the grocery shelves.
struct Area {
    QString code;
    QString description;
};

// areaOf picks entries by position, so a new or moved area needs a change there too.
const QList<Area>& areas() {
    static const QList<Area> list = {{"1", "CIGARETTES"}, {"2", "GROCERY"}, {"3", "COOLER"}};
    return list;
}

// Category 1 gives the cage, 4 the cooler, and any other number the grocery shelves: 7 gives entry
// 1, whose code is "2".
const Area& areaOf(int category) {
    return areas()[category == 1 ? 0 : category == 4 ? 2 : 1];
}

struct Customer {
    QString number, name, address, city, state, zip, route, taxCounty, taxCity;
};

const QList<Customer>& customers() {
    static const QList<Customer> list = {
        {"C10044", "CORNER MART #12", "1400 RIVER RD", "MILLBROOK", "OH", "43015", "NORTH",
         "DELAWARE", ""},
        {"C10071", "SMITH & SONS GROCERY", "22 MAIN ST", "ASHVILLE", "OH", "43103", "SOUTH",
         "PICKAWAY", "ASHVILLE"},
        {"C10093", "QUIK STOP 7", "880 STATE RTE 3", "GRANVILLE", "OH", "43023", "EAST", "", ""},
        {"C10102", "LAKESIDE FUEL & FOOD", "5 HARBOR DR", "SANDUSKY", "OH", "44870", "WEST", "ERIE",
         "SANDUSKY"},
        {"C10118", "CAMPUS CORNER", "101 COLLEGE AVE", "ATHENS", "OH", "45701", "SOUTH", "ATHENS",
         ""},
    };
    return list;
}

// Returned as text so that leading zeros survive; a code must keep its full length.
QString digits(QRandomGenerator& random, int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + random.bounded(10));
    return text;
}

// Two decimals and a point whatever the locale: 58.4 becomes "58.40".
QString money(double value) {
    return QString::number(value, 'f', 2);
}

bool writeHostFile(const QString& path, const QStringList& lines, QString* error) {
    QFile file(path);
    // Opened without text mode, so the "\r\n" below reaches the file unchanged on every platform.
    // An existing file of that name is replaced.
    if (!file.open(QIODevice::WriteOnly)) {
        *error = "cannot write " + path;
        return false;
    }
    for (const QString& line : lines)
        file.write(host::encode1252(line) + "\r\n");
    return true;
}

// The three reference files: category names and the station settings, the
// users, and the pick area of every category.
bool writeReferenceFiles(const QDir& host, QString* error) {
    QStringList scats;
    const QStringList names = {"CIGARETTES", "SNACKS",      "CANDY",       "BEVERAGES",
                               "LIGHTERS",   "MEAT SNACKS", "ENERGY",      "HEALTH",
                               "AUTOMOTIVE", "GENERAL",     "ELECTRONICS", "PERSONAL CARE"};
    // The position gives the category number, padded to two digits: the first line is
    // "01~CIGARETTES", the last "12~PERSONAL CARE". A name inserted in the middle would shift the
    // categories after it.
    for (int i = 0; i < names.size(); ++i)
        scats << QStringLiteral("%1~%2").arg(i + 1, 2, 10, QChar('0')).arg(names[i]);
    // Everybody may key a quantity; one unit per scan only for lines of one;
    // "Exit Application" asks whether to sign off; lines by section.
    scats << "16~0"
          << "17~1"
          << "18~1"
          << "19~0";
    QStringList users;
    // The order of the fields matters to readers of eu.dat: ID, name, password, number.
    for (const auto& u : demoUsers())
        users << QStringLiteral("%1~%2~%3~%4~").arg(u.id, u.name, u.password).arg(u.number);
    QStringList areaLines;
    // Must cover as many categories as there are names above. Category 4 gives "4~3~COOLER~";
    // category 10 gets a line too, though no catalogue item uses it.
    for (int category = 1; category <= 12; ++category) {
        const Area& area = areaOf(category);
        areaLines << QStringLiteral("%1~%2~%3~").arg(category).arg(area.code, area.description);
    }
    // Stops at the first file that fails, so *error names that one.
    return writeHostFile(host.filePath("scats.dat"), scats, error) &&
           writeHostFile(host.filePath("eu.dat"), users, error) &&
           writeHostFile(host.filePath("area.dat"), areaLines, error);
}

QString customerLineOf(int n, int orderNumber, const QDate& date) {
    // Customers take turns: with five in the list, n = 5 is the first one again.
    const Customer& customer = customers()[n % customers().size()];
    // The closing tilde ends the last field as well, so a customer with empty tax fields still
    // yields the same number of fields. The order number is padded to six digits here but not in
    // the order lines.
    return QStringList{QString::number(orderNumber).rightJustified(6, '0'),
                       customer.number,
                       customer.name,
                       customer.address,
                       customer.city,
                       customer.state,
                       customer.zip,
                       QString::number(1 + n % 9),
                       QString::number(1 + n % 30),
                       date.toString("MM/dd/yyyy"),
                       customer.route,
                       customer.state,
                       customer.taxCounty,
                       customer.taxCity}
               .join('~') +
           '~';
}

// One order line. Cigarettes go by the carton; of the rest one line in five
// is ordered in single units ("U"), whose case holds caseCount boxes of
// `pack` units each. One line in five not in units asks for a full case.
QString orderLine(const Item& item, int orderNumber, int lineNumber, QRandomGenerator& random) {
    // The draws here depend on the item: cigarettes skip this one, and a unit line skips the next.
    // An added, removed or reordered draw changes everything generated after it from the same
    // seed.
    const bool unitLine = item.category != 1 && random.bounded(5) == 0;
    // Items with a caseCount of 1, such as the drinks, are left out: one ordinary unit is already
    // their case.
    const bool fullCase = !unitLine && item.caseCount > 1 && random.bounded(5) == 0;
    // Single units run from 1 to 6, cartons from 1 to 5, other boxes from 1 to 3.
    const int ordered = unitLine   ? 1 + random.bounded(6)
                        : fullCase ? item.caseCount
                                   : 1 + random.bounded(item.category == 1 ? 5 : 3);
    const int caseCount = unitLine ? item.caseCount * item.pack.toInt() : item.caseCount;
    // Grocery categories spread over A, B and C by their remainder: 3 gives A, 7 gives B, 2 gives
    // C. T and K lie outside that range, so no section is shared between pick areas.
    const QString section = item.category == 1   ? QStringLiteral("T")
                            : item.category == 4 ? QStringLiteral("K")
                                                 : QString(QChar('A' + item.category % 3));
    // A shelf number from 00 to 96: item 10011 leaves 20 and lies at "T-20".
    const QString location =
        section + QStringLiteral("-%1").arg(item.number % 97, 2, 10, QChar('0'));
    return QStringList{QString::number(orderNumber),
                       QString::number(lineNumber),
                       section,
                       location,
                       QString::number(item.category),
                       "P1",
                       QString::number(item.number),
                       item.description,
                       item.size,
                       item.pack,
                       money(item.price),
                       money(item.retail),
                       QString::number(ordered),
                       unitLine ? "U" : "",
                       "0",
                       "0",
                       "0",
                       QString::number(caseCount)}
               .join('~') +
           '~';
}

// The codes of an item, the same in every order: a UPC-A on its ordinary
// unit (a plain code), a UPC-A on a single pack and an EAN-13 on the case.
QStringList indexLines(const Item& item, int orderNumber) {
    // Seeded by the item number alone, so the codes depend neither on the order nor on the run's
    // seed, and no draw is taken from the orders' generator. The calls below must keep their
    // order, or every item gets other codes.
    QRandomGenerator itemRandom(quint32(item.number));
    const QString maker = digits(itemRandom, 5);
    // Eleven digits, as upcACheckDigit needs; the case code below has twelve for ean13CheckDigit.
    const QString unit = "0" + maker + digits(itemRandom, 5);
    const QString pack = "0" + maker + digits(itemRandom, 5);
    const QString caseCode = "40" + maker + digits(itemRandom, 5);
    // The type tells the codes apart: 0 for the ordinary unit, 1 for the single pack, 2 for the
    // case. The line ends with an empty fifth field.
    const auto line = [&](const QString& code, int type) {
        return QStringLiteral("%1~%2~%3~%4~~")
            .arg(code)
            .arg(item.number)
            .arg(type)
            .arg(orderNumber);
    };
    return {line(unit + QString::number(upcACheckDigit(unit)), 0),
            line(pack + QString::number(upcACheckDigit(pack)), 1),
            line(caseCode + QString::number(ean13CheckDigit(caseCode)), 2)};
}

} // namespace

// Needs eleven digits. Those at even indexes count three times: for 01234567890 the sums are 20
// and 25, 20 * 3 + 25 = 85, and the check digit is 5. The outer remainder turns 10 into 0 when the
// sum already ends in 0.
int upcACheckDigit(const QString& elevenDigits) {
    int odd = 0, even = 0;
    for (int i = 0; i < 11; ++i)
        (i % 2 == 0 ? odd : even) += elevenDigits[i].digitValue();
    return (10 - (odd * 3 + even) % 10) % 10;
}

// Needs twelve digits. The weights start with 1 here, not 3: 401234512345 gives 19 + 15 * 3 = 64,
// so the check digit is 6.
int ean13CheckDigit(const QString& twelveDigits) {
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelveDigits[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

QList<DemoUser> demoUsers() {
    return {{"ALEX", "ALEX MORGAN", "1111", 11},
            {"JAMIE", "JAMIE ORTIZ", "2222", 12},
            {"SAM", "SAM PATEL", "3333", 13},
            {"RILEY", "RILEY CHEN E ADMIN", "9999", 90}};
}

// *error is written only on failure and never cleared, so callers pass an empty string and test
// that; an empty list also comes back for zero orders. maxLines must not be below minLines.
QStringList generateHost(const QString& hostPath, const HostOptions& options, QString* error) {
    QDir host(hostPath);
    // mkpath also creates the host folder itself and accepts folders that exist. Files already in
    // them are not removed.
    for (const char* sub : {"OUT", "PND", "RTN"})
        if (!host.mkpath(sub)) {
            *error = "cannot create " + host.filePath(sub);
            return {};
        }
    if (!writeReferenceFiles(host, error))
        return {};

    // Shared by all orders in turn, so asking for more orders leaves the earlier ones as they
    // were.
    QRandomGenerator random(options.seed);
    QStringList written;
    // The date goes into both the customer line and the file names, so without a set date the same
    // seed gives other files on another day.
    const QDate date = options.date.isValid() ? options.date : QDate::currentDate();
    for (int n = 0; n < options.orders; ++n) {
        const int orderNumber = options.firstOrderNumber + n;
        // Every third order spans the whole warehouse and comes in one part
        // per pick area; the others stay within one area.
        const bool split = n % 3 == 0;
        // Drawn for split orders too, which ignore it; skipping the draw there would shift all
        // later ones.
        const QString onlyArea = areas()[random.bounded(int(areas().size()))].code;
        QList<const Item*> candidates;
        for (const Item& item : catalogue())
            if (split || areaOf(item.category).code == onlyArea)
                candidates << &item;
        std::shuffle(candidates.begin(), candidates.end(), random);
        // Both ends are included: 4 and 24 give 4 + (0 to 20).
        const int count = options.minLines +
                          int(random.bounded(quint32(options.maxLines - options.minLines + 1)));
        // An order holds an item at most once, so one area may offer too few: the cooler has four
        // items, and its orders never get more than four lines.
        candidates.resize(std::min(qsizetype(count), candidates.size()));

        // The map sorts its keys, so parts are numbered by area code. An area without a drawn item
        // gets no part, so a split order can have fewer than three.
        QMap<QString, QStringList> lines; // by pick area
        QMap<QString, QStringList> codes;
        for (int i = 0; i < candidates.size(); ++i) {
            const Item& item = *candidates[i];
            const QString area = areaOf(item.category).code;
            // Line numbers run through the whole order, so one part of a split order can have gaps
            // in them.
            lines[area] << orderLine(item, orderNumber, i + 1, random);
            codes[area] << indexLines(item, orderNumber);
        }
        const QString customerLine = customerLineOf(n, orderNumber, date);
        const QStringList partAreas = lines.keys();
        for (int part = 0; part < partAreas.size(); ++part) {
            const QString& area = partAreas[part];
            // The fourth block joins order number, part and part count: part 1 of 3 of order
            // 100101 gives "1001010103". Readers split it by position, so the padding must stay.
            const QString base = QStringLiteral("WHS01.%1.%2.%3%4%5.%6.%7")
                                     .arg(QString::number(1000 + n % 9000))
                                     .arg(QString("BATCH%1").arg(n % 100000, 5, 10, QChar('0')))
                                     .arg(orderNumber, 6, 10, QChar('0'))
                                     .arg(part + 1, 2, 10, QChar('0'))
                                     .arg(partAreas.size(), 2, 10, QChar('0'))
                                     .arg(date.toString("yyyyMMdd"))
                                     .arg(area);
            QStringList orderFile = {customerLine};
            orderFile += lines[area];
            // The closing line counts the lines of this part, not of the whole order.
            orderFile << QStringLiteral("TTL%1~0~0~%2~0~~~%3~")
                             .arg(orderNumber)
                             .arg(lines[area].size())
                             .arg(area);
            // The index goes first, so an order file that shows up in OUT already has its index
            // beside it.
            if (!writeHostFile(host.filePath("OUT/" + base + ".IDX"), codes[area], error) ||
                !writeHostFile(host.filePath("OUT/" + base + ".ORD"), orderFile, error))
                return {};
            written << base + ".ORD";
        }
    }
    return written;
}

} // namespace tarvo::tools
