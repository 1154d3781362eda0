// tarvo-sign: the host side of the station's update check.
//   tarvo-sign keygen DIR         writes DIR/update-key.pub (install it in every
//                                 station's program folder) and DIR/update-key.sec
//                                 (keep it off the shared host folder)
//   tarvo-sign sign SECRETKEY FILE VERSION
//                                 writes FILE.sig beside FILE: the signature of
//                                 the file as that version (major.minor.revision);
//                                 stations start only a version newer than theirs

#include "station/update_signature.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QVersionNumber>

namespace {

using namespace tarvo;

// Gives back the exit status along with printing the text, so a failing step can end with "return
// fail(...)" and the 1 travels through keygen or signFile out of main.
int fail(const QString& text) {
    QTextStream(stderr) << "tarvo-sign: " << text << Qt::endl;
    return 1;
}

// Creates a file that must not exist yet: NewOnly makes the open fail when the path is taken, so a
// file that appears after keygen's own check is still not overwritten.
bool writeNew(const QString& path, const QByteArray& bytes, QFile::Permissions permissions) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // Set while the file is still empty, so the restriction is asked for before any key bytes go
    // in.
    file.setPermissions(permissions);
    // A short write counts as a failure. The flush is part of the result because QFile buffers,
    // and a full disk may only show up there.
    return file.write(bytes) == bytes.size() && file.flush();
}

int keygen(const QString& folder) {
    if (!QDir().mkpath(folder))
        return fail("cannot create " + folder);
    const QString publicPath = QDir(folder).filePath(update::publicKeyName);
    const QString secretPath = QDir(folder).filePath(update::secretKeyName);
    // An existing key pair is never replaced: stations may already trust it.
    if (QFile::exists(publicPath) || QFile::exists(secretPath))
        return fail("a key pair is already in " + folder);
    const update::KeyPair pair = update::generateKeyPair();
    // The secret half goes first: if it cannot be written, no public key is left for stations to
    // install without a secret key to match it.
    if (!writeNew(secretPath, update::encodeKeyText(pair.secretKey),
                  QFile::ReadOwner | QFile::WriteOwner))
        return fail("cannot write " + secretPath);
    if (!writeNew(publicPath, update::encodeKeyText(pair.publicKey),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        return fail("cannot write " + publicPath);
    QTextStream(stdout) << "public key: " << publicPath << Qt::endl
                        << "secret key: " << secretPath << Qt::endl;
    return 0;
}

int signFile(const QString& secretPath, const QString& path, const QString& versionText) {
    const QVersionNumber version = QVersionNumber::fromString(versionText);
    // fromString stops at the first part it cannot read, so "1.2.3beta" parses as 1.2.3; comparing
    // the text written back with the input catches this, and also "01.2", which comes back as
    // "1.2". Fewer than three segments pass, so "2.1" is accepted as it stands.
    if (version.isNull() || version.segmentCount() > 3 ||
        version.toString() != versionText.trimmed())
        return fail("not a version (major.minor.revision): " + versionText);
    QFile secretFile(secretPath);
    if (!secretFile.open(QIODevice::ReadOnly))
        return fail("cannot read " + secretPath);
    const auto secret = update::decodeKeyText(secretFile.readAll(), update::secretKeySize());
    if (!secret)
        return fail("not a secret key: " + secretPath);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail("cannot read " + path);
    // The same normalized text goes into the signed message and into the signature file, so the
    // two cannot name different versions.
    const QString named = version.toString();
    const QByteArray signature =
        update::sign(update::signedMessage(named, file.readAll()), *secret);
    // The suffix is added to the whole name, extension included, which keeps the signature in the
    // same folder as the file.
    const QString signaturePath = path + update::signatureSuffix;
    QFile out(signaturePath);
    // Unlike the keys, an earlier signature is replaced, so a file can be signed again under a new
    // version.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(update::encodeSignatureFile(named, signature)) < 0 || !out.flush())
        return fail("cannot write " + signaturePath);
    QTextStream(stdout) << "signature of version " << named << ": " << signaturePath << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The host side of the station's update check.\n"
        "  keygen DIR      writes DIR/update-key.pub (install it in every station's program\n"
        "                  folder) and DIR/update-key.sec (keep it off the shared host folder)\n"
        "  sign SECRETKEY FILE VERSION\n"
        "                  writes FILE.sig beside FILE: the signature of the file as that\n"
        "                  version (major.minor.revision); stations start only a version\n"
        "                  newer than theirs");
    const QCommandLineOption help = parser.addHelpOption();
    parser.addPositionalArgument("command", "keygen or sign",
                                 "keygen DIR | sign SECRETKEY FILE VERSION");
    // Whatever follows the command is its arguments, even when it starts with "-".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // parse, unlike process, does not end the program on an unknown option; it returns false, and
    // control falls through to the usage text and status 1.
    const bool parsed = parser.parse(app.arguments());
    if (parsed && parser.isSet(help))
        parser.showHelp(0);
    const QStringList args = parser.positionalArguments();
    // The counts include the command word itself: 2 is keygen and DIR, 4 is sign and its three
    // arguments.
    if (parsed && args.size() == 2 && args[0] == "keygen")
        return keygen(args[1]);
    if (parsed && args.size() == 4 && args[0] == "sign")
        return signFile(args[1], args[2], args[3]);
    return fail("usage: tarvo-sign keygen DIR | tarvo-sign sign SECRETKEY FILE VERSION");
}
