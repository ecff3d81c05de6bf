// The processor time of each end-to-end case, its servers' included: GoogleTest's report gives the
// wall time alone, which on a shared machine says little about what a case costs. With
// GAME_TEST_RESULTS set, one line per case goes to e2e_cases.cpu there
// ("<suite>.<case> <user s> <sys s>"), which scripts/slowest reads.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace e2e_case_clock {

struct Used {
    double user = 0, sys = 0;
};

Used Now() {
    Used used;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage r{};
        getrusage(who, &r);
        used.user += r.ru_utime.tv_sec + r.ru_utime.tv_usec / 1e6;
        used.sys += r.ru_stime.tv_sec + r.ru_stime.tv_usec / 1e6;
    }
    return used;
}

class CaseClock : public testing::EmptyTestEventListener {
  public:
    void OnTestStart(const testing::TestInfo&) override { start_ = Now(); }
    void OnTestEnd(const testing::TestInfo& info) override {
        const char* folder = std::getenv("GAME_TEST_RESULTS");
        if (!folder || !*folder) return;
        const Used end = Now();
        const std::string path = std::string(folder) + "/e2e_cases.cpu";
        if (FILE* f = std::fopen(path.c_str(), "a")) {
            std::fprintf(f, "%s.%s %.2f %.2f\n", info.test_suite_name(), info.name(), end.user - start_.user,
                         end.sys - start_.sys);
            std::fclose(f);
        }
    }

  private:
    Used start_;
};

// Registered before main runs the tests (the listeners list takes ownership).
const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new CaseClock);
    return true;
}();

} // namespace e2e_case_clock
