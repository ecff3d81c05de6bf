// The rate the game view is drawn at, for measuring the client as it plays: GAME_FRAME_RATE=N
// logs, once the game view shows, the rate of every N frames drawn, their median, 99th-percentile
// and slowest frame, and the processor time the client's threads spent a frame (less swayed than the
// rate by other work on the machine).
#pragma once

#include <vector>

class FrameRateMeter {
  public:
    struct Report {
        int frames = 0;
        double perSecond = 0, medianMs = 0, slowestMs = 0, processorMs = 0;
        double p99Ms = 0; // the frame 99 % of the run's frames take no longer than
    };

    // Frames of each report (below 1: none made).
    explicit FrameRateMeter(int frames = 0) : frames_(frames) {}

    // A frame drawn at `ms` (any clock that only goes forward), with the process's processor time
    // then. True when it ends a run of `frames` frames: Last() then describes it and the next run
    // starts from this frame.
    bool Note(double ms, double processorMs = 0);
    const Report& Last() const { return last_; }

  private:
    int frames_;
    bool started_ = false;
    double previousMs_ = 0, firstMs_ = 0, firstProcessorMs_ = 0;
    std::vector<double> lengths_;
    Report last_;
};

// The game view's meter: made anew from GAME_FRAME_RATE each time the view starts, noted on each
// frame it draws, which logs each report.
void StartFrameRateLog();
void NoteFrameDrawn();
