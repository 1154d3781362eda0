// The fuzz targets' check of an invariant.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace tarvo::fuzz {

// A broken invariant: says which, and ends the run as a crash would.
inline void check(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace tarvo::fuzz
