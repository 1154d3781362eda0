#pragma once

#include "station_state.h"

#include <QString>

namespace tarvo::store {

// Whether a user name carries the administrator mark: its last seven
// characters, in upper case, are "E ADMIN".
bool hasAdminMark(const QString& userName);
// The shown name of an administrator: the trimmed text before the mark.
QString nameBeforeAdminMark(const QString& userName);

// The start-up lookup of the stored user number: sets userNumber, userName
// and userIsAdmin; an unknown number leaves nobody signed on.
void getUser(StationState& state);

} // namespace tarvo::store
