#pragma once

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

struct KeyPair {
    QByteArray publicKey; // raw bytes
    QByteArray secretKey;
};

KeyPair generateKeyPair();
QByteArray sign(const QByteArray& message, const QByteArray& secretKey);
bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

// Keys and signatures are kept in files as one line of base64 text.
QByteArray encodeKeyText(const QByteArray& raw);
// The raw bytes of such a text, when it holds exactly the expected number.
std::optional<QByteArray> decodeKeyText(const QByteArray& text, qsizetype rawSize);

qsizetype publicKeySize();
qsizetype secretKeySize();
qsizetype signatureSize();

} // namespace tarvo::update
