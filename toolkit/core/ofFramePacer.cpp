#include "ofFramePacer.h"

void ofFramePacer::setRefreshRate(int hz) {
    if (hz <= 0) hz = 60;
    period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
}

ofFramePacer::Clock::time_point ofFramePacer::holdUntil(Clock::time_point now) {
    const Clock::time_point due = last_ + period_;
    // Three quarters of a period, not a whole one: a display whose true rate
    // lies a little above the whole number reported for it must never be
    // slowed, or its frames would slip behind its refreshes.
    const bool early = started_ && now < due - period_ / 4;
    started_ = true;
    last_ = early ? due : now;
    return last_;
}
