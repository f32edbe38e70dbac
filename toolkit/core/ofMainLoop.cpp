#include "ofMainLoop.h"

#include <unistd.h>

#include <csignal>

#include "ofGraphics.h"

namespace {
volatile std::sig_atomic_t pendingSignal = 0;
volatile std::sig_atomic_t loopRunning = 0;

const int caughtSignals[] = {SIGTERM, SIGQUIT, SIGINT, SIGHUP, SIGABRT};

// The loop sees a signal between two handlers; one handler can run long
// (a Scale step on the largest picture takes seconds). A signal caught
// while the loop runs gives the program this long to end by itself, after
// which it ends at once, with status 0 as after the loop. Nothing is lost:
// the program keeps nothing across runs, and a settings file is written
// whole or not at all.
constexpr unsigned kSecondsToEnd = 4;
extern "C" void onEndDeadline(int) { _exit(0); }

extern "C" void onSignal(int sig) {
    pendingSignal = sig;
    std::signal(sig, SIG_DFL);
    if (loopRunning) alarm(kSecondsToEnd);
}
}  // namespace

void ofInstallSignalHandlers() {
    pendingSignal = 0;
    for (int sig : caughtSignals) std::signal(sig, onSignal);
}

int ofPendingSignal() { return pendingSignal; }

void ofMainLoop::shouldClose(int status) {
    closing_ = true;
    status_ = status;
}

void ofMainLoop::keyPressed(ofKeyEventArgs& key) {
    if (key.key == OF_KEY_ESC) shouldClose(0);
}

int ofMainLoop::run(std::shared_ptr<ofBaseApp> app) {
    closing_ = false;
    status_ = 0;
    ofCoreEvents& events = ofEvents();
    ofBindAppEvents(app.get());
    ofAddListener(events.keyPressed, this, &ofMainLoop::keyPressed, OF_EVENT_ORDER_AFTER_APP);

    events.notifySetup();  // while the window is still hidden
    if (!window_) shouldClose(1);
    std::signal(SIGALRM, onEndDeadline);
    loopRunning = 1;
    while (!closing_) {
        if (int sig = ofPendingSignal()) { shouldClose(sig); break; }
        if (window_->isIconified()) {
            // Nobody sees a minimised window: no frame, only its events,
            // until it is restored and the next frame draws it afresh.
            window_->waitEvents();
        } else {
            events.notifyUpdate();
            window_->show();
            window_->beginFrame();
            events.notifyDraw();
            window_->swapBuffers();
            window_->pollEvents();
        }
        if (window_->closeRequested()) shouldClose(0);
        if (int sig = ofPendingSignal()) shouldClose(sig);
    }

    events.notifyExit();
    ofRemoveListener(events.keyPressed, this, &ofMainLoop::keyPressed, OF_EVENT_ORDER_AFTER_APP);
    ofUnbindAppEvents(app.get());
    return status_;
}
