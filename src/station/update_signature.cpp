/*
 * Makes and checks detached Ed25519 signatures with libsodium, and turns keys and signatures into
 * the base64 text they are stored as and back. A signature covers a head naming the version,
 * followed by the program's bytes: signedMessage joins the two in memory, while verifyFile has
 * MappedMessage lay out the same bytes over a mapped file. Both take the head from messageHead, so
 * what is signed and what is checked agree. Sizes of keys and signatures are compared before
 * libsodium gets bare pointers to them.
 */
#include "station/update_signature.h"

#include <QFile>
#include <QList>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo::update {

namespace {

// sodium_init returns 1 when it has already run, so only a negative result is a failure and
// repeated calls do no harm.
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
    // libsodium reads a fixed number of bytes from each of these pointers, so a shorter array
    // would be read past its end.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(bytes(signature), bytes(message), size_t(message.size()),
                                       bytes(publicKey)) == 0;
}

namespace {

// Version 2.4.1 gives "tarvo update\n2.4.1\n", 19 bytes. Changing the layout here makes signatures
// already issued fail.
QByteArray messageHead(const QString& version) {
    return QByteArrayLiteral("tarvo update\n") + version.toUtf8() + '\n';
}

Failure systemFailure(int error, const QString& path) {
    return {error, QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(": ") + path};
}

// The message's head and the file's bytes as one contiguous range: the head
// is written at the end of an anonymous page and the file is mapped right
// after it, so a file of any size costs address space, not memory.
class MappedMessage {
public:
    static Result<std::unique_ptr<MappedMessage>> map(const QByteArray& head, const QString& path) {
        const long page = ::sysconf(_SC_PAGESIZE);
        // The head has just one page in front of the file; a longer one would start before the
        // mapping.
        if (head.size() > page)
            return Failure{EINVAL,
                           QStringLiteral("The signature's version text is too long: ") + path};
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return systemFailure(errno, path);
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            // close() may overwrite errno, so it is kept first.
            const int error = errno;
            ::close(fd);
            return systemFailure(error, path);
        }
        auto mapped = std::make_unique<MappedMessage>();
        mapped->length_ = size_t(page) + size_t(info.st_size);
        // Reserving the whole range first means that MAP_FIXED below replaces only addresses this
        // object already holds.
        void* base = ::mmap(nullptr, mapped->length_, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) {
            const int error = errno;
            ::close(fd);
            return systemFailure(error, path);
        }
        mapped->base_ = static_cast<unsigned char*>(base);
        // mmap refuses a length of zero, so with an empty file the head is the whole message. If
        // the mapping fails, the unique_ptr releases the reserved range.
        if (info.st_size > 0 && ::mmap(mapped->base_ + page, size_t(info.st_size), PROT_READ,
                                       MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
            const int error = errno;
            ::close(fd);
            return systemFailure(error, path);
        }
        ::close(fd);
        // With 4096-byte pages and a 19-byte head, the head fills offsets 4077 to 4095 and the
        // file starts at 4096, with no gap between.
        mapped->data_ = mapped->base_ + page - head.size();
        std::memcpy(mapped->data_, head.constData(), size_t(head.size()));
        mapped->size_ = size_t(head.size()) + size_t(info.st_size);
        return mapped;
    }

    MappedMessage() = default;
    MappedMessage(const MappedMessage&) = delete;
    MappedMessage& operator=(const MappedMessage&) = delete;
    // One munmap over length_ releases both the anonymous page and the file mapped behind it;
    // base_ is null when the reservation failed.
    ~MappedMessage() {
        if (base_)
            ::munmap(base_, length_);
    }

    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    unsigned char* base_ = nullptr;
    size_t length_ = 0;
    unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace

QByteArray signedMessage(const QString& version, const QByteArray& program) {
    return messageHead(version) + program;
}

Result<bool> verifyFile(const QString& version, const QString& path, const QByteArray& signature,
                        const QByteArray& publicKey) {
    initSodium();
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    const auto message = MappedMessage::map(messageHead(version), path);
    if (!message)
        return message.failure();
    return crypto_sign_verify_detached(bytes(signature), (*message)->data(), (*message)->size(),
                                       bytes(publicKey)) == 0;
}

QByteArray encodeSignatureFile(const QString& version, const QByteArray& signature) {
    return QByteArrayLiteral("version ") + version.toUtf8() + '\n' + encodeKeyText(signature);
}

std::optional<SignatureFile> decodeSignatureFile(const QByteArray& text) {
    // Trimming drops the final newline, which would otherwise split off an empty last line and
    // make the line count one too high.
    const QList<QByteArray> lines = text.trimmed().split('\n');
    SignatureFile file;
    QByteArray signatureLine = lines.value(0);
    if (lines.size() == 2 && lines[0].startsWith("version ")) {
        // The prefix is 8 characters long, so "version 2.4.1" leaves "2.4.1".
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

// A character outside base64 gives none instead of being skipped. A 64-byte signature is 88
// characters of text, a 32-byte public key 44.
std::optional<QByteArray> decodeKeyText(const QByteArray& text, qsizetype rawSize) {
    auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != rawSize)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace tarvo::update
