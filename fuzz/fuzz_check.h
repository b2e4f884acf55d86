#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep. A broken one aborts, which both libFuzzer and the
// corpus replay count as a finding, and names the property in the log.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
