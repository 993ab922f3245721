/*
 * Runs a piece of work in a forked copy of the process and turns the way that copy ends into one
 * of four outcomes. The child answers through its exit code alone; the parent polls for it every
 * two milliseconds until the deadline, then kills and reaps it. When fork fails, the work runs in
 * the calling process itself, with no time limit.
 */
#include "ChildRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qv {

namespace {

constexpr int Succeeded = 0;
constexpr int Returned = 3;

// A crash in the child is an answer, not a fault: it dies by the signal, without a handler's
// report or core dump.
void DieQuietlyOnFaults() {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signal, &plain, nullptr);
}

} // namespace

TChildOutcome RunInChild(const std::function<bool()>& work, int seconds) {
    const pid_t child = fork();
    if (child < 0) return work() ? TChildOutcome::Finished : TChildOutcome::Failed;
    if (child == 0) {
        DieQuietlyOnFaults();
        // _exit skips the atexit handlers and the flushing of stdio buffers copied from the
        // parent, which would otherwise be written twice.
        _exit(work() ? Succeeded : Returned);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return TChildOutcome::Died;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return TChildOutcome::TimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!WIFEXITED(status)) return TChildOutcome::Died;
    if (WEXITSTATUS(status) == Succeeded) return TChildOutcome::Finished;
    return WEXITSTATUS(status) == Returned ? TChildOutcome::Failed : TChildOutcome::Died;
}

} // namespace qv
