#include "ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <exception>

namespace qv {

struct TThreadPool::TJob {
    int Count = 0;
    const std::function<void(int)>* Task = nullptr;
    std::atomic<int> Next{0};
    std::atomic<int> Left{0};
    std::exception_ptr Fault; // the first task that threw; guarded by Mutex
    std::mutex Mutex;
    std::condition_variable Finished;
};

// Set on the pool's own threads and while a caller runs its tasks: a nested job runs inline.
static thread_local bool InsideTask = false;

TThreadPool::TThreadPool(int threads) : FThreads(std::max(1, threads)) {
    for (int i = 1; i < FThreads; ++i) FWorkers.emplace_back([this] { Serve(); });
}

TThreadPool::~TThreadPool() {
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FQueued.notify_all();
    for (std::thread& t : FWorkers) t.join();
}

// Takes tasks of the job until none is left; the last one done wakes the caller.
void TThreadPool::Work(TJob& job) {
    for (int i = job.Next.fetch_add(1); i < job.Count; i = job.Next.fetch_add(1)) {
        try {
            (*job.Task)(i);
        } catch (...) {
            std::lock_guard lock(job.Mutex);
            if (!job.Fault) job.Fault = std::current_exception();
        }
        if (job.Left.fetch_sub(1) == 1) {
            std::lock_guard lock(job.Mutex);
            job.Finished.notify_all();
        }
    }
}

void TThreadPool::Serve() {
    InsideTask = true;
    for (;;) {
        std::shared_ptr<TJob> job;
        {
            std::unique_lock lock(FMutex);
            FQueued.wait(lock, [this] { return FStopping || !FJobs.empty(); });
            if (FJobs.empty()) return;
            job = FJobs.front();
            // A job whose tasks are all taken leaves the queue; its caller waits for the rest.
            if (job->Next.load() >= job->Count - 1) FJobs.pop_front();
        }
        Work(*job);
    }
}

void TThreadPool::Run(int count, const std::function<void(int)>& task) {
    if (count <= 0) return;
    if (count == 1 || FWorkers.empty() || InsideTask) {
        for (int i = 0; i < count; ++i) task(i);
        return;
    }
    const auto job = std::make_shared<TJob>();
    job->Count = count;
    job->Task = &task;
    job->Left = count;
    {
        std::lock_guard lock(FMutex);
        FJobs.push_back(job);
    }
    FQueued.notify_all();
    InsideTask = true;
    Work(*job);
    InsideTask = false;
    {
        std::lock_guard lock(FMutex);
        std::erase(FJobs, job);
    }
    std::unique_lock lock(job->Mutex);
    job->Finished.wait(lock, [&] { return job->Left.load() == 0; });
    if (job->Fault) std::rethrow_exception(job->Fault);
}

TThreadPool& ProgramThreads() {
    static TThreadPool pool(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    return pool;
}

} // namespace qv
