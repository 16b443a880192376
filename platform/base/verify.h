// VERIFY: an internal invariant that aborts in every build when it does not hold.
#pragma once

#include <cstdio>
#include <cstdlib>

// The loop that runs once makes the macro a single statement, so it can stand unbraced before an
// else. The expression is evaluated exactly once, in release builds too.
#define VERIFY(expr)                                                                                                   \
    do {                                                                                                               \
        if (!(expr)) {                                                                                                 \
            std::fprintf(stderr, "VERIFY(%s) failed at %s:%d\n", #expr, __FILE__, __LINE__);                           \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// A string literal is a non-null pointer, so the condition stays false and the text merely shows
// up in the printed message.
#define VERIFY_NOT_REACHED() VERIFY(false && "not reached")
