// The one frame loop: update, show on the first frame, clear, draw, swap,
// deliver input; until Escape, the close button or a signal ends it. While
// the window is minimised it draws nothing and only waits for events.
#pragma once
#include <memory>

#include "ofAppGLFWWindow.h"
#include "ofBaseApp.h"

class ofMainLoop {
public:
    explicit ofMainLoop(ofAppGLFWWindow* window) : window_(window) {}

    // Binds the app's event forms (priority 100) and the loop's own Escape
    // listener (200), runs setup once, then frames until the loop is asked to
    // end. Unbinds everything and drops its reference to the app before it
    // returns the status: 0, or the number of the signal that ended it.
    int run(std::shared_ptr<ofBaseApp> app);
    // Ends the loop after the current frame's events.
    void shouldClose(int status);

private:
    void keyPressed(ofKeyEventArgs& key);

    ofAppGLFWWindow* window_;
    bool closing_ = false;
    int status_ = 0;
};

// Terminate, quit, interrupt, hang-up and abort: the handler only records the
// signal and restores the default handling (a second one ends the process);
// the loop ends at its next check with the signal number as status.
void ofInstallSignalHandlers();
// The signal caught since the handlers were installed, or 0.
int ofPendingSignal();
