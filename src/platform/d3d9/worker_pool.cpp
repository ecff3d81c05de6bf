// The rasterizer's worker pool: persistent threads that take tiles from a shared counter. The
// calling thread works too, so one thread means no worker at all (the debugging switch).
#include "device.h"

#include <sched.h>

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

class Pool {
  public:
    ~Pool() { Stop(); }

    void SetThreads(int n) {
        std::lock_guard<std::mutex> run(runMutex_);
        Stop();
        wanted_ = n;
    }
    int Threads() {
        std::lock_guard<std::mutex> run(runMutex_);
        return Resolve();
    }
    int Wanted() {
        std::lock_guard<std::mutex> run(runMutex_);
        return wanted_;
    }

    void Run(int count, void (*fn)(void*, int), void* ctx) {
        std::lock_guard<std::mutex> run(runMutex_);
        int threads = Resolve();
        if (threads <= 1 || count <= 1) {
            for (int i = 0; i < count; i++)
                fn(ctx, i);
            return;
        }
        if ((int)workers_.size() != threads - 1) Start(threads - 1);
        {
            std::lock_guard<std::mutex> lk(m_);
            fn_ = fn;
            ctx_ = ctx;
            count_ = count;
            next_.store(0);
            busy_ = (int)workers_.size();
            generation_++;
        }
        wake_.notify_all();
        Work();
        std::unique_lock<std::mutex> lk(m_);
        done_.wait(lk, [&] { return busy_ == 0; });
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

    void Work() {
        for (;;) {
            int i = next_.fetch_add(1);
            if (i >= count_) break;
            fn_(ctx_, i);
        }
    }

    void Start(int n) {
        Stop();
        uint64_t gen;
        {
            std::lock_guard<std::mutex> lk(m_);
            quit_ = false;
            gen = generation_;
        }
        for (int i = 0; i < n; i++)
            workers_.emplace_back([this, gen] { Loop(gen); });
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lk(m_);
            quit_ = true;
            generation_++;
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
                wake_.wait(lk, [&] { return generation_ != seen; });
                seen = generation_;
                if (quit_) return;
            }
            Work();
            std::lock_guard<std::mutex> lk(m_);
            if (--busy_ == 0) done_.notify_one();
        }
    }

    std::mutex runMutex_; // one Run at a time
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    uint64_t generation_ = 0;
    bool quit_ = false;
    int busy_ = 0;
    int wanted_ = 0;
    void (*fn_)(void*, int) = nullptr;
    void* ctx_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

} // namespace

void RunTiles(int count, void (*fn)(void* ctx, int index), void* ctx) {
    ThePool().Run(count, fn, ctx);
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
