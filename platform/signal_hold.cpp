#include "platform/signal_hold.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>

namespace platform {

SignalHold::SignalHold(std::initializer_list<int> signals)
{
    sigemptyset(&held);
    for (int sig : signals)
        sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &old);
    for (int sig : signals)
        if (sigismember(&old, sig))
            sigdelset(&held, sig);
}

SignalHold::~SignalHold()
{
    // The caller may still look at errno of the write that failed.
    int saved = errno;
    timespec zero{0, 0};
    for (;;) {
        int sig = sigtimedwait(&held, nullptr, &zero);
        if (sig < 0 && errno != EINTR)
            break;  // none left
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = saved;
}

}  // namespace platform
