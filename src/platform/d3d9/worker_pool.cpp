// The rasterizer's worker pool: persistent threads that take the items of a job from shared
// counters. A job is a list of tasks run in order (a task's items start once the task before is
// done), started by one thread and joined by it: that thread may go on with other work meanwhile
// (the next frame), and when it joins it takes items too. One thread means no worker at all (the
// debugging switch): a job then runs on the thread that starts it.
//
// A job may ask for fewer workers than the pool has: only that many are woken, the others sleep
// on. A frame paced to the screen that one or two threads draw well within its period costs less
// processor on them than spread over every core, where each thread wakes, fetches the frame's
// textures into its own cache and waits for the others between tasks.
#include "device.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

    uint64_t Start(const PoolTask* tasks, int count, int helpers, std::atomic<int64_t>* spentNs) {
        std::lock_guard<std::mutex> start(startMutex_);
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
            spent_ = spentNs;
            const int workers = int(workers_.size());
            helpers_ = helpers <= 0 || helpers > workers ? workers : helpers;
            joined_ = 0;
            started_++;
            if (taskCount_ == 0) finished_.store(started_, std::memory_order_release);
        }
        if (workers_.empty()) {
            Join(started_); // no workers: the job runs here and now
        } else if (helpers_ == int(workers_.size())) {
            wake_.notify_all();
        } else {
            // A worker woken past the job's count goes back to sleep (Loop), so a wake-up that
            // reaches one already on its way does no harm.
            for (int i = 0; i < helpers_; i++)
                wake_.notify_one();
        }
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

    // Runs items of each task in turn; between tasks, waits until the items others took are done.
    // Past the last task nothing is waited for here: the thread that joins the job sleeps until its
    // end, and a worker goes back to sleep (spinning there kept a core from the thread still
    // drawing, or from the game, on a machine of few cores).
    void Work() {
        using Clock = std::chrono::steady_clock;
        std::atomic<int64_t>* const spent = spent_;
        for (int t = 0; t < taskCount_; t++) {
            const PoolTask& task = tasks_[t];
            for (;;) {
                const int i = next_[t].fetch_add(1);
                if (i >= task.count) break;
                const Clock::time_point began = spent ? Clock::now() : Clock::time_point{};
                task.fn(task.ctx, i);
                // Counted before the item is: once the job is done the sum is whole, and nothing
                // touches it after (it may go with the job's owner).
                if (spent)
                    spent->fetch_add(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - began).count(),
                        std::memory_order_relaxed);
                if (done_[t].fetch_add(1, std::memory_order_acq_rel) + 1 == task.count && t + 1 == taskCount_)
                    Finished();
            }
            if (t + 1 == taskCount_) break;
            // The items of a task are short (a block of triangles, a tile): the others finish theirs.
            for (int spins = 0; done_[t].load(std::memory_order_acquire) < task.count; spins++)
                if (spins > 64) std::this_thread::yield();
        }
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
                // A job that has all the workers it asked for is left to them; this one waits for
                // the next.
                wake_.wait(lk, [&] { return quit_ || (started_ != seen && joined_ < helpers_); });
                if (quit_) return;
                seen = started_;
                joined_++;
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
    int busy_ = 0; // workers inside Work
    // The running job (written under both mutexes while no worker is inside Work).
    PoolTask tasks_[MAX_TASKS] = {};
    int taskCount_ = 0;
    int helpers_ = 0, joined_ = 0;          // the workers the job asked for, and those that took it up
    std::atomic<int64_t>* spent_ = nullptr; // where the job's item time goes (may be null)
    std::atomic<int> next_[MAX_TASKS] = {}, done_[MAX_TASKS] = {};
    uint64_t started_ = 0;              // the last job started
    std::atomic<uint64_t> finished_{0}; // the last job done
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

} // namespace

uint64_t StartTasks(const PoolTask* tasks, int count, int helpers, std::atomic<int64_t>* spentNs) {
    return ThePool().Start(tasks, count, helpers, spentNs);
}

int HelpersForPacedFrame(double lastFrameMs, double periodMs) {
    if (!(periodMs > 0) || !(lastFrameMs > 0)) return 0;
    const double helpers = std::ceil(lastFrameMs / (periodMs / 2));
    return helpers >= 64 ? 64 : std::max(int(helpers), 1);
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
