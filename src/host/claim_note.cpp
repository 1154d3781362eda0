#include "host/claim_note.h"

#include "host/host_files.h"

#include <QFileInfo>
#include <QRandomGenerator>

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

QString queueNameOf(const QString& claimedName, const QString& extension) {
    const qsizetype mark = claimedName.lastIndexOf(QStringLiteral("_USER"));
    return (mark < 0 ? claimedName.chopped(4) : claimedName.left(mark)) + extension;
}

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
    return u'.' + queueNameOf(claimedOrder, QStringLiteral(".ORD")) + u'.' + token;
}

QString ClaimNote::returningName() const {
    return u'.' + claimedOrder + u'.' + token;
}

QString claimNotePath(const QString& appPath) {
    return appPath + QStringLiteral(".claim");
}

// "<phase>\n<claimed order file>\n<token>\n"; a note of an older version
// holds the claimed name alone and counts as held.
std::optional<ClaimNote> readClaimNote(const QString& appPath, Failure* failure) {
    if (!QFileInfo::exists(claimNotePath(appPath)))
        return std::nullopt;
    QByteArray bytes;
    if (!readFile(claimNotePath(appPath), bytes, failure)) {
        if (failure)
            failure->description.prepend(QStringLiteral("The claim note cannot be read: "));
        return std::nullopt;
    }
    const QStringList lines = QString::fromUtf8(bytes).trimmed().split(u'\n');
    ClaimNote note;
    if (lines.size() == 1) {
        note.claimedOrder = lines[0].trimmed();
    } else if (lines.size() == 3 && phaseNamed(lines[0]) && isToken(lines[2])) {
        note.phase = *phaseNamed(lines[0]);
        note.claimedOrder = lines[1];
        note.token = lines[2];
    }
    if (!isClaimedName(note.claimedOrder)) {
        forgetClaim(appPath);
        return std::nullopt;
    }
    return note;
}

bool writeClaimNote(const QString& appPath, const ClaimNote& note, Failure* failure) {
    const QString text = QLatin1String(phaseNames[int(note.phase)]) + u'\n' + note.claimedOrder +
                         u'\n' + note.token + u'\n';
    return writeFileAtomically(claimNotePath(appPath), text.toUtf8(), failure);
}

void forgetClaim(const QString& appPath) {
    if (QFileInfo::exists(claimNotePath(appPath)))
        deleteFile(claimNotePath(appPath));
}

QString newClaimToken() {
    return QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
}

} // namespace tarvo::host
