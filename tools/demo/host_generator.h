#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace tarvo::tools {

// A host data folder with realistic data: orders across several pick areas
// (some split into parts), their index files, and the three reference files.
struct HostOptions {
    int orders = 12; // order numbers; a few of them come in two parts
    int minLines = 4;
    int maxLines = 24;
    quint32 seed = 1;
    int firstOrderNumber = 100101;
    QDate date; // the orders' date; none is today
};

struct DemoUser {
    QString id;
    QString name;
    QString password;
    int number;
};

// The users the reference file lists, with their passwords.
QList<DemoUser> demoUsers();

// Writes OUT, PND, RTN and the reference files into the folder; returns the
// order file names written, or an error text in *error.
QStringList generateHost(const QString& hostPath, const HostOptions& options, QString* error);

// Check digits of the two code kinds the generator prints.
int upcACheckDigit(const QString& elevenDigits);
int ean13CheckDigit(const QString& twelveDigits);

} // namespace tarvo::tools
