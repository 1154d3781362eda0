#include "host_generator.h"

#include "codepage.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace tarvo::tools {

namespace {

struct Item {
    int number;
    QString description;
    QString size;
    QString pack;
    int category;
    double price;
    double retail;
};

const QList<Item>& catalogue() {
    static const QList<Item> items = {
        {10011, "MARLOWE RED KINGS BOX", "KING", "10", 1, 58.40, 72.50},
        {10012, "MARLOWE GOLD 100S", "100", "10", 1, 58.40, 72.50},
        {10013, "CAMDEN BLUE KINGS", "KING", "10", 1, 61.10, 75.90},
        {10014, "NORTHPORT MENTHOL 100S", "100", "10", 1, 55.25, 69.00},
        {20021, "CRISPY POTATO CHIPS ORIG", "8OZ", "12", 2, 18.75, 35.88},
        {20022, "CORN TORTILLA STRIPS", "10OZ", "12", 2, 16.20, 29.88},
        {20023, "SALTED PEANUTS JAR", "16OZ", "12", 2, 31.40, 47.88},
        {30031, "CHOCOLATE BAR MILK", "1.5OZ", "36", 3, 24.30, 45.00},
        {30032, "PEANUT BUTTER CUPS", "1.6OZ", "36", 3, 25.10, 46.80},
        {30033, "FRUIT CHEWS ASSORTED", "2OZ", "24", 3, 14.90, 28.80},
        {30034, "CRÈME WAFERS VANILLA", "3OZ", "24", 3, 17.60, 31.20},
        {40041, "COLA CLASSIC", "20OZ", "24", 4, 21.00, 47.76},
        {40042, "LEMON LIME SODA", "20OZ", "24", 4, 21.00, 47.76},
        {40043, "SPRING WATER", "16.9OZ", "24", 4, 6.50, 23.76},
        {50051, "BUTANE LIGHTERS DISPLAY", "EA", "50", 5, 27.50, 49.50},
        {50052, "PAPER MATCHES 50CT", "50CT", "50", 5, 3.10, 9.50},
        {60061, "BEEF JERKY ORIGINAL", "3.25OZ", "8", 6, 29.60, 55.92},
        {60062, "MEAT STICKS SMOKED", "1OZ", "24", 6, 16.80, 35.76},
        {70071, "ENERGY SHOT BERRY", "2OZ", "12", 7, 19.20, 35.88},
        {80081, "PAIN RELIEF TABLETS", "2CT", "50", 8, 12.40, 24.50},
        {90091, "AUTO AIR FRESHENER", "EA", "24", 9, 11.30, 35.76},
        {11101, "PHONE CHARGER CABLE", "EA", "6", 11, 15.00, 47.94},
        {12121, "DISPOSABLE RAZORS 5PK", "5PK", "12", 12, 18.90, 41.88},
    };
    return items;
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
        {"C10102", "LAKESIDE FUEL & FOOD", "5 HARBOR DR", "SANDUSKY", "OH", "44870", "WEST",
         "ERIE", "SANDUSKY"},
        {"C10118", "CAMPUS CORNER", "101 COLLEGE AVE", "ATHENS", "OH", "45701", "SOUTH",
         "ATHENS", ""},
    };
    return list;
}

QString digits(QRandomGenerator& random, int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + random.bounded(10));
    return text;
}

QString money(double value) {
    return QString::number(value, 'f', 2);
}

bool writeHostFile(const QString& path, const QStringList& lines, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = "cannot write " + path;
        return false;
    }
    for (const QString& line : lines)
        file.write(host::encode1252(line) + "\r\n");
    return true;
}

// The pick area of an item: cigarettes stand apart in area 1.
QString areaOf(const Item& item) {
    return item.category == 1 ? QStringLiteral("1") : QStringLiteral("2");
}

} // namespace

int upcACheckDigit(const QString& elevenDigits) {
    int odd = 0, even = 0;
    for (int i = 0; i < 11; ++i)
        (i % 2 == 0 ? odd : even) += elevenDigits[i].digitValue();
    return (10 - (odd * 3 + even) % 10) % 10;
}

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

QStringList generateHost(const QString& hostPath, const HostOptions& options, QString* error) {
    QDir host(hostPath);
    for (const char* sub : {"OUT", "PND", "RTN"})
        if (!host.mkpath(sub)) {
            *error = "cannot create " + host.filePath(sub);
            return {};
        }
    QStringList scats;
    const QStringList names = {"CIGARETTES", "SNACKS", "CANDY", "BEVERAGES", "LIGHTERS",
                               "MEAT SNACKS", "ENERGY", "HEALTH", "AUTOMOTIVE", "GENERAL",
                               "ELECTRONICS", "PERSONAL CARE"};
    for (int i = 0; i < names.size(); ++i)
        scats << QStringLiteral("%1~%2").arg(i + 1, 2, 10, QChar('0')).arg(names[i]);
    scats << "16~0" << "17~1" << "18~1" << "19~0";
    QStringList users;
    for (const auto& u : demoUsers())
        users << QStringLiteral("%1~%2~%3~%4~").arg(u.id, u.name, u.password).arg(u.number);
    const QStringList areas = {"1~1~CIGARETTES~", "2~2~GROCERY~"};
    if (!writeHostFile(host.filePath("scats.dat"), scats, error) ||
        !writeHostFile(host.filePath("eu.dat"), users, error) ||
        !writeHostFile(host.filePath("area.dat"), areas, error))
        return {};

    QRandomGenerator random(options.seed);
    QStringList written;
    const QDate date = QDate::currentDate();
    for (int n = 0; n < options.orders; ++n) {
        const int orderNumber = options.firstOrderNumber + n;
        const Customer& customer = customers()[n % customers().size()];
        const QString customerLine =
            QStringList{QString::number(orderNumber).rightJustified(6, '0'), customer.number,
                        customer.name, customer.address, customer.city, customer.state,
                        customer.zip, QString::number(1 + n % 9), QString::number(1 + n % 30),
                        date.toString("MM/dd/yyyy"), customer.route, customer.state,
                        customer.taxCounty, customer.taxCity}
                .join('~') +
            '~';
        // Lines by area; every third order is split into a cigarette part and
        // a grocery part.
        QMap<QString, QStringList> lines;
        QMap<QString, QStringList> codes;
        const int count = options.minLines +
                          int(random.bounded(quint32(options.maxLines - options.minLines + 1)));
        const bool split = n % 3 == 0;
        const QString onlyArea = n % 2 == 0 ? QStringLiteral("1") : QStringLiteral("2");
        QSet<int> used;
        for (int line = 1; line <= count; ++line) {
            const Item& item = catalogue()[random.bounded(catalogue().size())];
            const QString area = areaOf(item);
            if (used.contains(item.number) || (!split && area != onlyArea))
                continue;
            used.insert(item.number);
            const bool unitLine = item.category != 1 && random.bounded(5) == 0;
            const int caseCount = item.pack.toInt();
            const int ordered = item.category == 1 ? 1 + random.bounded(5)
                                : unitLine          ? 1 + random.bounded(6)
                                                    : 1 + random.bounded(3);
            const QString section = item.category == 1 ? "C" : QString(QChar('A' + item.category % 4));
            lines[area] << QStringList{QString::number(orderNumber), QString::number(line),
                                       section,
                                       section + QStringLiteral("-%1").arg(item.number % 97, 2, 10,
                                                                         QChar('0')),
                                       QString::number(item.category), "P1",
                                       QString::number(item.number), item.description, item.size,
                                       item.pack, money(item.price), money(item.retail),
                                       QString::number(ordered), unitLine ? "U" : "", "0", "0",
                                       "0", QString::number(unitLine ? 1 : caseCount)}
                                   .join('~') +
                               '~';
            // The item's own UPC-A code (a pack code on a unit line, the
            // plain code of the item otherwise) and an EAN-13 case code.
            const QString upc = "0" + QString::number(item.number).rightJustified(5, '0') +
                                digits(random, 5);
            const QString itemCode = upc + QString::number(upcACheckDigit(upc));
            const QString ean = "40" + QString::number(item.number).rightJustified(5, '0') +
                                digits(random, 5);
            const QString caseCode = ean + QString::number(ean13CheckDigit(ean));
            const int itemCodeType = unitLine ? 1 : 0;
            codes[area] << QStringLiteral("%1~%2~%3~%4~~")
                               .arg(itemCode)
                               .arg(item.number)
                               .arg(itemCodeType)
                               .arg(orderNumber)
                        << QStringLiteral("%1~%2~2~%3~~").arg(caseCode).arg(item.number).arg(orderNumber);
        }
        const QStringList partAreas = lines.keys();
        for (int part = 0; part < partAreas.size(); ++part) {
            const QString& area = partAreas[part];
            const QString base =
                QStringLiteral("WHS01.%1.%2.%3%4%5.%6.%7")
                    .arg(QString::number(1000 + n % 9000))
                    .arg(QString("BATCH%1").arg(n % 100000, 5, 10, QChar('0')))
                    .arg(orderNumber, 6, 10, QChar('0'))
                    .arg(part + 1, 2, 10, QChar('0'))
                    .arg(partAreas.size(), 2, 10, QChar('0'))
                    .arg(date.toString("yyyyMMdd"))
                    .arg(area);
            QStringList orderFile = {customerLine};
            orderFile += lines[area];
            orderFile << QStringLiteral("TTL%1~0~0~%2~0~~~%3~").arg(orderNumber).arg(
                             lines[area].size()).arg(area);
            if (!writeHostFile(host.filePath("OUT/" + base + ".IDX"), codes[area], error) ||
                !writeHostFile(host.filePath("OUT/" + base + ".ORD"), orderFile, error))
                return {};
            written << base + ".ORD";
        }
    }
    return written;
}

} // namespace tarvo::tools
