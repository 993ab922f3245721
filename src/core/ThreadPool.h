#pragma once
// The program's one pool of worker threads. A job is a count of independent tasks; the caller
// runs tasks of its own job too and returns when all are done, so nothing waits on an idle pool.
// Several threads may run jobs at once (a preview and a worker); a task that starts a job of its
// own runs that job inline, so the pool never waits on itself.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {

class TThreadPool {
public:
    // threads counts the caller: a pool of n has n - 1 threads of its own.
    explicit TThreadPool(int threads);
    ~TThreadPool();
    TThreadPool(const TThreadPool&) = delete;
    TThreadPool& operator=(const TThreadPool&) = delete;

    int Threads() const { return FThreads; }
    // Calls task(i) for every i in [0, count), spread over the pool and the caller. When tasks
    // throw, the others still run and the first fault is thrown again here.
    void Run(int count, const std::function<void(int)>& task);

private:
    struct TJob;
    void Serve();
    static void Work(TJob& job);

    int FThreads;
    std::mutex FMutex;
    std::condition_variable FQueued;
    std::deque<std::shared_ptr<TJob>> FJobs;
    bool FStopping = false;
    std::vector<std::thread> FWorkers;
};

// The pool every computation of the program shares; as many threads as the machine has cores.
TThreadPool& ProgramThreads();

} // namespace qv
