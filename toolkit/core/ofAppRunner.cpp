// Start-up, the runner and the current window. Until ofSetupOpenGL has opened
// a real window (and again after the run), the current window is a headless
// one: unit tests construct and drive applications without any display.
#include "ofAppRunner.h"

#include <cstdlib>
#include <memory>

#include "ofAppGLFWWindow.h"
#include "ofMainLoop.h"

namespace {
ofAppNoWindow noWindow;
std::unique_ptr<ofAppGLFWWindow> glfwWindow;

// Shuts the toolkit's services down once the application is gone: the window
// with its GL context, and GLFW. (FreeType and FreeImage hold nothing
// between calls: fonts and images keep only their own copies.) The runner
// calls it; it is also registered with atexit for a program that never runs
// the loop. Calling it twice is harmless.
void ofExitCallback() { glfwWindow.reset(); }
}  // namespace

void ofSetupOpenGL(int w, int h, ofWindowMode screenMode) {
    if (glfwWindow) return;
    std::atexit(ofExitCallback);
    ofInstallSignalHandlers();
    auto window = std::make_unique<ofAppGLFWWindow>();
    if (window->setup(w, h, screenMode)) glfwWindow = std::move(window);
}

int ofRunApp(ofBaseApp* app) {
    // The deleter destroys the app through its virtual destructor.
    std::shared_ptr<ofBaseApp> owner(app);
    int status;
    {
        ofMainLoop loop(glfwWindow.get());
        status = loop.run(owner);
    }
    owner.reset();  // the last reference: the app is destroyed here, window still open
    ofExitCallback();
    return status;
}

ofAppBaseWindow* ofGetWindowPtr() {
    if (glfwWindow) return glfwWindow.get();
    return &noWindow;
}

void ofSetWindowShape(int w, int h) { ofGetWindowPtr()->setWindowShape(w, h); }
int ofGetWidth() { return ofGetWindowPtr()->getWidth(); }
int ofGetHeight() { return ofGetWindowPtr()->getHeight(); }
