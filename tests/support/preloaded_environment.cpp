/*
 * Works on a copy of `base`, replacing LD_PRELOAD but extending ASAN_OPTIONS.
 */
#include "support/preloaded_environment.h"

namespace tarvo::testing {

QProcessEnvironment preloadedEnvironment(const QString& library, const QProcessEnvironment& base) {
    QProcessEnvironment environment = base;
    environment.insert(QStringLiteral("LD_PRELOAD"), library);
    const QString ours = QStringLiteral("verify_asan_link_order=0:detect_leaks=0");
    const QString set = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // For example, "verbosity=1" becomes "verbosity=1:verify_asan_link_order=0:detect_leaks=0"; an
    // empty value gets no leading colon.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), set.isEmpty() ? ours : set + u':' + ours);
    return environment;
}

} // namespace tarvo::testing
