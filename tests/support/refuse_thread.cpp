// Preloaded into a program under test (LD_PRELOAD) to make the system refuse one thread, as a
// limit on processes or memory does: the QDM_REFUSE_THREAD-th call of pthread_create (counted
// from 1) fails with EAGAIN; every other call goes through.

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <dlfcn.h>
#include <pthread.h>

namespace {

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
std::atomic<long> g_calls{0};

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument)
{
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    const char* refused = std::getenv("QDM_REFUSE_THREAD");
    if (refused && std::atol(refused) == ++g_calls)
        return EAGAIN;
    return next(thread, attributes, start, argument);
}
