// tarvo-demo-host HOSTDIR [--orders N] [--seed S]: writes a host data folder
// with realistic orders and reference files for demos, tests and benchmarks.

#include "demo/host_generator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Writes a demo host data folder.");
    parser.addHelpOption();
    parser.addPositionalArgument("HOSTDIR", "the host data folder");
    // The defaults repeat those of HostOptions, which these values overwrite; change them
    // together.
    parser.addOption({"orders", "number of orders", "N", "12"});
    parser.addOption({"seed", "random seed", "S", "1"});
    // Ends the program itself for --help and for unknown options.
    parser.process(app);
    // Exits with status 2, so the code below can rely on there being a folder argument.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    tarvo::tools::HostOptions options;
    options.orders = parser.value("orders").toInt();
    options.seed = parser.value("seed").toUInt();
    QString error;
    const QStringList files =
        tarvo::tools::generateHost(parser.positionalArguments().first(), options, &error);
    // The text decides, not the list: --orders 0 succeeds with no order files.
    if (!error.isEmpty()) {
        QTextStream(stderr) << "tarvo-demo-host: " << error << Qt::endl;
        return 1;
    }
    QTextStream out(stdout);
    out << files.size() << " order files written" << Qt::endl;
    out << "users (sign-on ID and password):" << Qt::endl;
    // Administrators are told by the ending of their name, so the mark relies on how demoUsers
    // spells it.
    for (const auto& user : tarvo::tools::demoUsers())
        out << "  " << user.id << " " << user.password
            << (user.name.endsWith("E ADMIN") ? "  (administrator)" : "") << Qt::endl;
    return 0;
}
