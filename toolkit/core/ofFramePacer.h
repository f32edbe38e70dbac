// Keeps the frame loop near the display's refresh rate where the buffer swap
// does not wait for the display (no vertical sync: virtual X servers, virtual
// machines, remote displays, some drivers). Without it the loop would draw as
// fast as it can, hundreds of frames a second with nothing changing, and keep
// a core busy. Where the swap does wait, frames already come a refresh period
// apart and none is ever held back, so nothing changes there.
#pragma once
#include <chrono>

class ofFramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // The display's refresh rate in Hz; 0 or less when unknown (then 60).
    void setRefreshRate(int hz);

    // A swap has just returned at `now`: the time until which the loop waits
    // before it delivers the input and starts the next frame (`now` itself
    // when it need not wait). A frame that came back well inside a period
    // after the last one (less than three quarters of it: no swap waited for
    // the display) is held until a whole period has passed; a slower frame
    // goes on at once and the next period counts from it.
    Clock::time_point holdUntil(Clock::time_point now);

private:
    Clock::duration period_ = std::chrono::microseconds(16667);
    Clock::time_point last_{};
    bool started_ = false;
};
