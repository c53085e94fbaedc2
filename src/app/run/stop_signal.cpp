/*
 * Turns a stop signal into a flag that the frame loop polls between frames.
 */
#include "app/run/stop_signal.h"

#include <signal.h>

#include <csignal>

namespace zd::app {
namespace {

volatile std::sig_atomic_t g_stop = 0;

void on_stop(int sig) {
    // A player pressing Ctrl+C twice means it.
    if (g_stop != 0) {
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    g_stop = sig;
}

}  // namespace

void catch_stop_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

int stop_requested() {
    return g_stop;
}

}  // namespace zd::app
