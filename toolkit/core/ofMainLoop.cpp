#include "ofMainLoop.h"

#include <csignal>

#include "ofGraphics.h"

namespace {
volatile std::sig_atomic_t pendingSignal = 0;

const int caughtSignals[] = {SIGTERM, SIGQUIT, SIGINT, SIGHUP, SIGABRT};

extern "C" void onSignal(int sig) {
    pendingSignal = sig;
    std::signal(sig, SIG_DFL);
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
