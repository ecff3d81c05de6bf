// The rasterizer's worker pool: persistent threads that take the items of a job from shared
// counters. A job is a list of tasks run in order (a task's items start once the task before is
// done), started by one thread and joined by it: that thread may go on with other work meanwhile
// (the next frame), and when it joins it takes items too. One thread means no worker at all (the
// debugging switch): a job then runs on the thread that starts it.
#include "device.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace d3d9sw {
namespace {

// The cores this process may run on (taskset, cgroup cpusets): more threads than that only take
// turns on the same cores.
int UsableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return int(std::thread::hardware_concurrency());
}

constexpr int MAX_TASKS = 4;
// The work a job gives each worker it wakes, by the last job's measure (a 60 Hz frame is 16.7 ms).
constexpr int64_t kShareNs = 3'000'000;

// The calling thread's slot (PoolThreadSlot): set once by each worker as it starts.
thread_local int ThreadSlot = 0;

class Pool {
  public:
    ~Pool() {
        std::lock_guard<std::mutex> start(startMutex_);
        Stop();
    }

    void SetThreads(int n) {
        std::lock_guard<std::mutex> start(startMutex_);
        Stop();
        wanted_ = n;
    }
    int Threads() {
        std::lock_guard<std::mutex> start(startMutex_);
        return Resolve();
    }
    int Wanted() {
        std::lock_guard<std::mutex> start(startMutex_);
        return wanted_;
    }

    uint64_t Start(const PoolTask* tasks, int count) {
        std::lock_guard<std::mutex> start(startMutex_);
        int toWake = 0; // read under m_: the workers count the slots down as they join
        // One job at a time: the one before (another device's frame) is finished first.
        Join(started_);
        const int threads = Resolve();
        if (threads > 1 && int(workers_.size()) != threads - 1) StartWorkers(threads - 1);
        {
            std::unique_lock<std::mutex> lk(m_);
            // A worker that woke late may still be looking at the last job's counters.
            end_.wait(lk, [&] { return busy_ == 0; });
            taskCount_ = 0;
            for (int i = 0; i < count && i < MAX_TASKS; i++)
                if (tasks[i].count > 0) tasks_[taskCount_++] = tasks[i];
            for (int i = 0; i < taskCount_; i++) {
                next_[i].store(0);
                done_[i].store(0);
            }
            started_++;
            // As many workers as the last job's work keeps busy for a share each, all of them
            // for a first job: a light frame (the start screens) drawn by every core costs more
            // processor time than by two, each thread slowed by the others' memory traffic and
            // wake-ups, for no frame shown sooner.
            const int64_t spent = itemNs_.exchange(0);
            const int workers = int(workers_.size());
            slots_ = spent > 0 ? int(std::min<int64_t>(workers, (spent + kShareNs - 1) / kShareNs)) : workers;
            toWake = slots_;
            if (taskCount_ == 0) finished_.store(started_, std::memory_order_release);
        }
        if (workers_.empty())
            Join(started_); // no workers: the job runs here and now
        else if (toWake >= int(workers_.size()))
            wake_.notify_all();
        else
            for (int i = 0; i < toWake; i++)
                wake_.notify_one();
        return started_;
    }

    bool Done(uint64_t ticket) const { return finished_.load(std::memory_order_acquire) >= ticket; }

    void Finish(uint64_t ticket) {
        if (Done(ticket)) return;
        std::lock_guard<std::mutex> start(startMutex_);
        Join(ticket);
    }

  private:
    int Resolve() {
        if (wanted_ <= 0) {
            const char* env = std::getenv("GAME_RASTER_THREADS");
            int n = env ? std::atoi(env) : 0;
            if (n <= 0) n = UsableCores();
            wanted_ = n < 1 ? 1 : (n > 64 ? 64 : n);
        }
        return wanted_;
    }

    // Takes items of the running job until none is left, then waits for its end (startMutex_ held,
    // so no other job starts meanwhile).
    void Join(uint64_t ticket) {
        if (Done(ticket)) return;
        Work();
        std::unique_lock<std::mutex> lk(m_);
        end_.wait(lk, [&] { return Done(ticket); });
    }

    // The job's last item done: its end goes to whoever joins it.
    void Finished() {
        std::lock_guard<std::mutex> lk(m_);
        finished_.store(started_, std::memory_order_release);
        end_.notify_all();
    }

    // Runs items of each task in turn. An item is claimed before the task ahead of it is waited
    // for, so a thread that finds nothing left to claim goes back to sleep at once: otherwise every
    // thread that ran out of tiles would spin (yielding) until the last tile was done, only for one
    // of them to take the single show item, processor time taken from the game and from other
    // programs at every frame. The wait itself spins briefly (set-up blocks are short), then
    // sleeps. Nothing is waited for past the last task: the thread that joins the job sleeps until
    // its end.
    void Work() {
        for (int t = 0; t < taskCount_; t++) {
            const PoolTask& task = tasks_[t];
            bool ahead = t > 0;
            for (;;) {
                const int i = next_[t].fetch_add(1);
                if (i >= task.count) break;
                if (ahead) {
                    WaitTaskDone(t - 1);
                    ahead = false;
                }
                const auto began = std::chrono::steady_clock::now();
                task.fn(task.ctx, i);
                itemNs_.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now() - began)
                                      .count(),
                                  std::memory_order_relaxed);
                if (done_[t].fetch_add(1, std::memory_order_acq_rel) + 1 == task.count) {
                    if (t + 1 == taskCount_)
                        Finished();
                    else
                        done_[t].notify_all();
                }
            }
        }
    }

    // Every item of task t done (all of them were claimed before anyone waits here).
    void WaitTaskDone(int t) {
        const int count = tasks_[t].count;
        for (int spins = 0; spins < 64; spins++)
            if (done_[t].load(std::memory_order_acquire) >= count) return;
        for (int d = done_[t].load(std::memory_order_acquire); d < count;
             d = done_[t].load(std::memory_order_acquire))
            done_[t].wait(d, std::memory_order_acquire);
    }

    void StartWorkers(int n) {
        Stop();
        uint64_t seen;
        {
            std::lock_guard<std::mutex> lk(m_);
            quit_ = false;
            seen = started_;
        }
        for (int i = 0; i < n; i++)
            workers_.emplace_back([this, seen, i] {
                ThreadSlot = i + 1;
                Loop(seen);
            });
    }

    void Stop() {
        Join(started_);
        {
            std::lock_guard<std::mutex> lk(m_);
            quit_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_)
            t.join();
        workers_.clear();
    }

    void Loop(uint64_t seen) {
        for (;;) {
            {
                std::unique_lock<std::mutex> lk(m_);
                wake_.wait(lk, [&] { return quit_ || (started_ != seen && slots_ > 0); });
                if (quit_) return;
                seen = started_;
                slots_--;
                busy_++;
            }
            Work();
            std::lock_guard<std::mutex> lk(m_);
            if (--busy_ == 0) end_.notify_all();
        }
    }

    std::mutex startMutex_; // one starter at a time; held while a thread joins the running job
    std::mutex m_;
    std::condition_variable wake_, end_;
    std::vector<std::thread> workers_;
    bool quit_ = false;
    int wanted_ = 0;
    int busy_ = 0;  // workers inside Work
    int slots_ = 0; // workers still to join the running job
    // The summed time of the items run since the last job started (its own, mostly).
    std::atomic<int64_t> itemNs_{0};
    // The running job (written under both mutexes while no worker is inside Work).
    PoolTask tasks_[MAX_TASKS] = {};
    int taskCount_ = 0;
    std::atomic<int> next_[MAX_TASKS] = {}, done_[MAX_TASKS] = {};
    uint64_t started_ = 0;              // the last job started
    std::atomic<uint64_t> finished_{0}; // the last job done
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

} // namespace

uint64_t StartTasks(const PoolTask* tasks, int count) {
    return ThePool().Start(tasks, count);
}

bool TasksDone(uint64_t ticket) {
    return ThePool().Done(ticket);
}

void FinishTasks(uint64_t ticket) {
    ThePool().Finish(ticket);
}

void RunTiles(int count, void (*fn)(void* ctx, int index), void* ctx) {
    const PoolTask task{count, fn, ctx};
    FinishTasks(StartTasks(&task, 1));
}

bool PoolHasWorkers() {
    return ThePool().Threads() > 1;
}

int PoolThreads() {
    return ThePool().Threads();
}

int PoolThreadSlot() {
    return ThreadSlot;
}

} // namespace d3d9sw

namespace plat {
void D3D9SetThreadCount(int threads) {
    d3d9sw::ThePool().SetThreads(threads);
}
int D3D9ThreadCount() {
    return d3d9sw::ThePool().Threads();
}
int D3D9ThreadSetting() {
    return d3d9sw::ThePool().Wanted();
}
} // namespace plat
