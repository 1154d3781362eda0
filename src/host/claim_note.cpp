#include "host/claim_note.h"

#include "host/host_files.h"
#include "host/queue_name.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

namespace tarvo::host {

namespace {

const char* const phaseNames[] = {"claiming", "held", "releasing", "returning"};

std::optional<ClaimNote::Phase> phaseNamed(const QString& name) {
    for (int i = 0; i < 4; ++i)
        if (name == QLatin1String(phaseNames[i]))
            return ClaimNote::Phase(i);
    return std::nullopt;
}

// A claimed order file of this folder and nothing else.
bool isClaimedName(const QString& name) {
    return name.size() > 14 && !name.contains(u'/') && !name.contains(u'\\') &&
           name.contains(QStringLiteral("_USER")) && name.endsWith(QStringLiteral(".PND"));
}

bool isToken(const QString& token) {
    if (token.size() != 16)
        return false;
    for (const QChar c : token)
        if (!c.isDigit() && !(c >= u'a' && c <= u'f'))
            return false;
    return true;
}

} // namespace

std::optional<HiddenClaimName> parseHiddenClaimName(const QString& name) {
    // "." + the hidden file's name + "." + the token
    if (name.size() < 22 || !name.startsWith(u'.') || name[name.size() - 17] != u'.' ||
        !isToken(name.right(16)))
        return std::nullopt;
    const QString hidden = name.mid(1, name.size() - 18);
    if (hidden.endsWith(QStringLiteral(".ORD")))
        return HiddenClaimName{hidden, true};
    if (hidden.endsWith(QStringLiteral(".PND")))
        return HiddenClaimName{hidden, false};
    return std::nullopt;
}

QString ClaimNote::claimingName() const {
    return u'.' + QueueName::queueNameOf(claimedOrder, QStringLiteral(".ORD")) + u'.' + token;
}

QString ClaimNote::returningName() const {
    return u'.' + claimedOrder + u'.' + token;
}

QString claimNotePath(const QString& appPath) {
    return appPath + QStringLiteral(".claim");
}

// "<phase>\n<claimed order file>\n<token>\n"; a note of an older version
// holds the claimed name alone and counts as held. Line ends of any kind are
// read, so a note that passed through another editor or copy still counts.
Result<std::optional<ClaimNote>> readClaimNote(const QString& appPath) {
    const QString path = claimNotePath(appPath);
    if (!QFileInfo::exists(path))
        return {std::nullopt};
    const auto bytes = readFile(path);
    if (!bytes) {
        Failure unread = bytes.failure();
        unread.description.prepend(QStringLiteral("The claim note cannot be read: "));
        return unread;
    }
    QStringList lines = QString::fromUtf8(*bytes).replace(u'\r', u'\n').split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    ClaimNote note;
    if (lines.size() == 1) {
        note.claimedOrder = lines[0];
    } else if (lines.size() == 3 && phaseNamed(lines[0]) && isToken(lines[2])) {
        note.phase = *phaseNamed(lines[0]);
        note.claimedOrder = lines[1];
        note.token = lines[2];
    }
    if (isClaimedName(note.claimedOrder))
        return {note};
    // What it describes may still be on the host under a hidden name: the
    // note stays for a person to read, and no new claim is made over it.
    return Failure{
        EINVAL,
        QStringLiteral("The claim note is not in a form this station reads; it is kept: ") + path};
}

Result<void> writeClaimNote(const QString& appPath, const ClaimNote& note) {
    const QString text = QLatin1String(phaseNames[int(note.phase)]) + u'\n' + note.claimedOrder +
                         u'\n' + note.token + u'\n';
    return writeFileAtomically(claimNotePath(appPath), text.toUtf8());
}

void forgetClaim(const QString& appPath) {
    forgetLocalNote(claimNotePath(appPath));
}

QString newClaimToken() {
    return QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
}

} // namespace tarvo::host
