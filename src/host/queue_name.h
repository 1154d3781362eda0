#pragma once

#include <QString>

#include <optional>

namespace tarvo::host {

// The names of an order part's files on their road through the host folder,
// built from its queue name and parsed back:
//
//     queue      AAAAA.BBBB.CCCCCCCCCC.nnnnnnPPCC.DDDDDDDD.<pick area>.ORD (and .IDX)
//     claimed    <queue name without extension>_USER<5 digits>.PND (and .IDX)
//     return     <queue name without extension>_USER<5 digits>.RTN
//
// Positions count from 1: the first host key 1-5, the third 12-21, the
// order number 23-28, the part 29-30 and the number of parts 31-32; the pick
// area stands between the last two dots.
struct QueueName {
    QString name;        // the queue name as parsed
    QString firstKey;    // characters 1-5
    QString thirdKey;    // characters 12-21
    QString orderDigits; // characters 23-28
    int partNumber = 0;  // characters 29-30
    int partCount = 0;   // characters 31-32
    QString pickArea;    // between the last two dots

    // The parts of a queue name; none for a name too short for the layout
    // or whose part digits are not digits.
    static std::optional<QueueName> parse(const QString& name);
    // Whether parse() takes the name, without building its parts. Each of
    // these also reads a name all in ASCII as its bytes.
    static bool fits(QStringView name);
    static bool fits(QLatin1StringView name);
    // Whether a name that fits is of a part after the first of an order in
    // several parts: only such a part has a part before it.
    static bool laterPart(QStringView name);
    static bool laterPart(QLatin1StringView name);

    // The list line: "AAAAA:CCCCCCCCCC:000123:7".
    QString listLine() const { return listLineOf(name); }
    static QString listLineOf(const QString& name);
    // The start of every name of the part before this one of the same
    // order: the first 28 characters, that part's number and the part
    // count. Empty for a first part or an order in one part.
    QString previousPartPrefix() const;

    // The characters of any name where a queue name holds the order number.
    static QString orderDigitsOf(const QString& name);
    // The order number as a queue name holds it: six digits with leading zeros.
    static QString orderDigitsFor(qint32 orderNumber);
    // The pick area of any name: between its second-last "." and its extension.
    static QString pickAreaOf(const QString& name);
    static QStringView pickAreaIn(QStringView name);
    static QLatin1StringView pickAreaIn(QLatin1StringView name);

    // The name a user gives a queue file by claiming it, with the extension
    // (".PND", ".IDX" or ".RTN").
    static QString claimedName(const QString& queueFile, qint32 userNumber,
                               const QString& extension);
    // The queue name of a claimed name: the text before its last "_USER"
    // mark (or before the extension of a name without one), with the
    // extension (".ORD" or ".IDX").
    static QString queueNameOf(const QString& claimedName, const QString& extension);
    // The user number of a claimed name; none for another name.
    static std::optional<qint32> claimingUser(const QString& name);

    // A file pattern of every name of the order, to be followed by the rest
    // of the pattern: "?????.????.??????????.<order number>".
    static QString orderPattern(qint32 orderNumber);
    // The file pattern of exactly this claimed pair, ".PND" and ".IDX" (the
    // pick area with its pattern characters as characters).
    static QString claimedPairPattern(qint32 orderNumber, int partNumber, int partCount,
                                      const QString& pickArea, qint32 userNumber);
};

} // namespace tarvo::host
