#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvo::update {

// The update program the host places in its data folder, its detached
// Ed25519 signature beside it, and the public key installed with the
// station in its program folder. The key is never taken from the host.
inline const QString programName = QStringLiteral("latestVersionTARVO.exe");
inline const QString signatureSuffix = QStringLiteral(".sig");
inline const QString publicKeyName = QStringLiteral("update-key.pub");
inline const QString secretKeyName = QStringLiteral("update-key.sec");
// The largest update program the station copies and starts.
constexpr qint64 largestProgram = qint64(512) << 20;

struct KeyPair {
    QByteArray publicKey; // raw bytes
    QByteArray secretKey;
};

KeyPair generateKeyPair();
QByteArray sign(const QByteArray& message, const QByteArray& secretKey);
bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

// A signature covers the program's bytes and the version the program is, so
// that no signature of an older build can be put beside it or moved to
// another version.
QByteArray signedMessage(const QString& version, const QByteArray& program);

// Checks the signature of the program file at the path without reading the
// file into memory: the file is mapped, read-only, behind the message's
// version line. The reason when the file cannot be mapped; false when the
// signature does not match.
Result<bool> verifyFile(const QString& version, const QString& path, const QByteArray& signature,
                        const QByteArray& publicKey);

// The signature file: "version <major.minor.revision>" on its first line,
// the signature as a line of base64 text on the second.
struct SignatureFile {
    QString version; // empty in a file of the older kind, which names none
    QByteArray signature;
};
QByteArray encodeSignatureFile(const QString& version, const QByteArray& signature);
// None when the text is neither kind of signature file.
std::optional<SignatureFile> decodeSignatureFile(const QByteArray& text);

// Keys and signatures are kept in files as one line of base64 text.
QByteArray encodeKeyText(const QByteArray& raw);
// The raw bytes of such a text, when it holds exactly the expected number.
std::optional<QByteArray> decodeKeyText(const QByteArray& text, qsizetype rawSize);

qsizetype publicKeySize();
qsizetype secretKeySize();
qsizetype signatureSize();

} // namespace tarvo::update
