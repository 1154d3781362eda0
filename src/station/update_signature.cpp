#include "station/update_signature.h"

#include <QList>

#include <sodium.h>

#include <stdexcept>

namespace tarvo::update {

namespace {

void initSodium() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

const unsigned char* bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

qsizetype publicKeySize() {
    return crypto_sign_PUBLICKEYBYTES;
}

qsizetype secretKeySize() {
    return crypto_sign_SECRETKEYBYTES;
}

qsizetype signatureSize() {
    return crypto_sign_BYTES;
}

KeyPair generateKeyPair() {
    initSodium();
    KeyPair pair{QByteArray(crypto_sign_PUBLICKEYBYTES, '\0'),
                 QByteArray(crypto_sign_SECRETKEYBYTES, '\0')};
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char*>(pair.secretKey.data()));
    return pair;
}

QByteArray sign(const QByteArray& message, const QByteArray& secretKey) {
    initSodium();
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        throw std::invalid_argument("not an Ed25519 secret key");
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         bytes(message), size_t(message.size()), bytes(secretKey));
    return signature;
}

bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey) {
    initSodium();
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(bytes(signature), bytes(message), size_t(message.size()),
                                       bytes(publicKey)) == 0;
}

QByteArray signedMessage(const QString& version, const QByteArray& program) {
    return QByteArrayLiteral("tarvo update\n") + version.toUtf8() + '\n' + program;
}

QByteArray encodeSignatureFile(const QString& version, const QByteArray& signature) {
    return QByteArrayLiteral("version ") + version.toUtf8() + '\n' + encodeKeyText(signature);
}

std::optional<SignatureFile> decodeSignatureFile(const QByteArray& text) {
    const QList<QByteArray> lines = text.trimmed().split('\n');
    SignatureFile file;
    QByteArray signatureLine = lines.value(0);
    if (lines.size() == 2 && lines[0].startsWith("version ")) {
        file.version = QString::fromUtf8(lines[0].mid(8).trimmed());
        signatureLine = lines[1];
    } else if (lines.size() != 1) {
        return std::nullopt;
    }
    auto signature = decodeKeyText(signatureLine, signatureSize());
    if (!signature)
        return std::nullopt;
    file.signature = *signature;
    return file;
}

QByteArray encodeKeyText(const QByteArray& raw) {
    return raw.toBase64() + '\n';
}

std::optional<QByteArray> decodeKeyText(const QByteArray& text, qsizetype rawSize) {
    auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != rawSize)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace tarvo::update
