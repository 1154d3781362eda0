#pragma once

#include "core/result.h"

#include <QString>

#include <optional>

namespace tarvo::host {

// The station's note of a claim or a return in progress, a hidden file in
// the program folder. Two stations signed on with the same user number make
// the same claimed names, so a claimed name on the host does not say whose
// it is. What makes a file certainly this station's is a name only it makes:
// the queue's order file is first renamed to a hidden name carrying the
// note's random token, and only then on. The note says how far the step got,
// and it is written before each move that changes what the host holds.
struct ClaimNote {
    enum class Phase {
        Claiming,  // the order file may be under its hidden name; nothing else moved
        Held,      // the hidden name or the claimed names are this station's
        Releasing, // a return started; the claimed names are still this station's
        Returning, // the order file left the claimed name for its hidden name
    };
    Phase phase = Phase::Held;
    QString claimedOrder; // <base>_USER<n>.PND
    QString token;        // empty in a note of an older version

    // The hidden names that carry the token: the queue's order file while
    // it is claimed, the claimed order file while it is returned.
    QString claimingName() const;
    QString returningName() const;
};

// What a hidden name of a claim or a return under way stands for: the
// queue order file a claim hides (claimingName()) or the claimed order file
// a return hides (returningName()); none for another name.
struct HiddenClaimName {
    QString hiddenFile;
    bool claiming = false;
};
std::optional<HiddenClaimName> parseHiddenClaimName(const QString& name);

QString claimNotePath(const QString& appPath);

// The note; none when there is none. A note that cannot be read, or that
// names nothing this station could have claimed, is a failure and stays.
Result<std::optional<ClaimNote>> readClaimNote(const QString& appPath);
Result<void> writeClaimNote(const QString& appPath, const ClaimNote& note);
void forgetClaim(const QString& appPath);

// A new random token.
QString newClaimToken();

} // namespace tarvo::host
