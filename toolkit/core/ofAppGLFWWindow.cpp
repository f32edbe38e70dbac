#include "ofAppGLFWWindow.h"

#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <cmath>
#include <thread>

#include "ofEvents.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofMainLoop.h"

// --- keys ---------------------------------------------------------------------

namespace {
// The toolkit's code of a special key, or 0 for a key that types a character.
int specialKey(int k) {
    switch (k) {
    case GLFW_KEY_ESCAPE: return OF_KEY_ESC;
    case GLFW_KEY_ENTER: case GLFW_KEY_KP_ENTER: return OF_KEY_RETURN;
    case GLFW_KEY_TAB: return OF_KEY_TAB;
    case GLFW_KEY_BACKSPACE: return OF_KEY_BACKSPACE;
    case GLFW_KEY_DELETE: return OF_KEY_DEL;
    case GLFW_KEY_INSERT: return OF_KEY_INSERT;
    case GLFW_KEY_LEFT: return OF_KEY_LEFT;
    case GLFW_KEY_UP: return OF_KEY_UP;
    case GLFW_KEY_RIGHT: return OF_KEY_RIGHT;
    case GLFW_KEY_DOWN: return OF_KEY_DOWN;
    case GLFW_KEY_PAGE_UP: return OF_KEY_PAGE_UP;
    case GLFW_KEY_PAGE_DOWN: return OF_KEY_PAGE_DOWN;
    case GLFW_KEY_HOME: return OF_KEY_HOME;
    case GLFW_KEY_END: return OF_KEY_END;
    case GLFW_KEY_LEFT_SHIFT: return OF_KEY_LEFT_SHIFT;
    case GLFW_KEY_RIGHT_SHIFT: return OF_KEY_RIGHT_SHIFT;
    case GLFW_KEY_LEFT_CONTROL: return OF_KEY_LEFT_CONTROL;
    case GLFW_KEY_RIGHT_CONTROL: return OF_KEY_RIGHT_CONTROL;
    case GLFW_KEY_LEFT_ALT: return OF_KEY_LEFT_ALT;
    case GLFW_KEY_RIGHT_ALT: return OF_KEY_RIGHT_ALT;
    case GLFW_KEY_LEFT_SUPER: return OF_KEY_LEFT_SUPER;
    case GLFW_KEY_RIGHT_SUPER: return OF_KEY_RIGHT_SUPER;
    default: break;
    }
    if (k >= GLFW_KEY_F1 && k <= GLFW_KEY_F12) return OF_KEY_F1 + (k - GLFW_KEY_F1);
    bool types = k == GLFW_KEY_UNKNOWN || (k >= GLFW_KEY_SPACE && k <= GLFW_KEY_WORLD_2) ||
                 (k >= GLFW_KEY_KP_0 && k <= GLFW_KEY_KP_EQUAL);
    return types ? 0 : ofKeyTranslator::otherKeyBase + k;
}

// What a printable key types when no character arrives for it (with Control
// held, say): its unshifted character; 0 when it has none.
int plainCharacter(int k) {
    if (k >= GLFW_KEY_A && k <= GLFW_KEY_Z) return 'a' + (k - GLFW_KEY_A);
    if (k >= GLFW_KEY_SPACE && k <= GLFW_KEY_GRAVE_ACCENT) return k;
    if (k >= GLFW_KEY_KP_0 && k <= GLFW_KEY_KP_9) return '0' + (k - GLFW_KEY_KP_0);
    switch (k) {
    case GLFW_KEY_KP_DECIMAL: return '.';
    case GLFW_KEY_KP_DIVIDE: return '/';
    case GLFW_KEY_KP_MULTIPLY: return '*';
    case GLFW_KEY_KP_SUBTRACT: return '-';
    case GLFW_KEY_KP_ADD: return '+';
    case GLFW_KEY_KP_EQUAL: return '=';
    default: return 0;
    }
}

// With NumLock off the keypad's digit and decimal keys move the cursor (End,
// Down, Page Down ...) and type nothing; they are special keys then.
bool isKeypadNavigation(int k, int mods) {
    const bool digitOrDecimal = (k >= GLFW_KEY_KP_0 && k <= GLFW_KEY_KP_9) || k == GLFW_KEY_KP_DECIMAL;
    return digitOrDecimal && !(mods & GLFW_MOD_NUM_LOCK);
}

// The code of a printable key that got no character: its plain character,
// or, for a keypad key that types nothing with NumLock off, a code of its own.
int codeWithoutCharacter(int k, int mods) {
    return isKeypadNavigation(k, mods) ? ofKeyTranslator::otherKeyBase + k : plainCharacter(k);
}

bool isModifier(int code) { return code >= 0x1000 && code < 0x3000; }

// The character a delivered code stands for; 0 for a special key's code.
uint32_t codepointOf(int code) { return code < ofKeyTranslator::otherKeyBase ? uint32_t(code) : 0; }
}  // namespace

void ofKeyTranslator::press(int key, int glfwKey, int scancode, uint32_t codepoint) {
    ofEvents().notifyKeyPressed(key, glfwKey, scancode, codepoint);
}

void ofKeyTranslator::key(int glfwKey, int scancode, int action, int mods) {
    flush();
    int code = specialKey(glfwKey);
    if (code != 0) {
        // A modifier is announced twice: the generic one, then its side.
        bool pressed = action != GLFW_RELEASE;
        if (isModifier(code)) {
            int generic = code & 0xfff;
            if (pressed) ofEvents().notifyKeyPressed(generic, glfwKey, scancode);
            else ofEvents().notifyKeyReleased(generic, glfwKey, scancode);
        }
        if (pressed) ofEvents().notifyKeyPressed(code, glfwKey, scancode);
        else ofEvents().notifyKeyReleased(code, glfwKey, scancode);
        return;
    }
    if (action == GLFW_RELEASE) {
        auto it = held_.find(scancode);
        int released = it != held_.end() ? it->second : codeWithoutCharacter(glfwKey, mods);
        if (it != held_.end()) held_.erase(it);
        if (released != 0) ofEvents().notifyKeyReleased(released, glfwKey, scancode, codepointOf(released));
        return;
    }
    // Press or auto-repeat: wait for the character (a keypad key with NumLock
    // off may still type one, with Shift held).
    pending_ = true;
    pendingKey_ = glfwKey;
    pendingScancode_ = scancode;
    pendingMods_ = mods;
}

void ofKeyTranslator::character(uint32_t codepoint) {
    int code = int(codepoint);
    if (!pending_) {  // a character without its own key event (input methods)
        press(code, 0, 0, codepoint);
        return;
    }
    pending_ = false;
    held_[pendingScancode_] = code;
    press(code, pendingKey_, pendingScancode_, codepoint);
}

void ofKeyTranslator::flush() {
    if (!pending_) return;
    pending_ = false;
    int code = codeWithoutCharacter(pendingKey_, pendingMods_);
    if (code == 0) return;
    held_[pendingScancode_] = code;
    press(code, pendingKey_, pendingScancode_, codepointOf(code));
}

void ofKeyTranslator::forget() {
    pending_ = false;
    held_.clear();
}

// --- pointer ------------------------------------------------------------------

namespace {
int toolkitButton(int glfwButton, int mods) {
    switch (glfwButton) {
    case GLFW_MOUSE_BUTTON_LEFT:
        if (mods & GLFW_MOD_CONTROL) return OF_MOUSE_BUTTON_RIGHT;
        if (mods & GLFW_MOD_ALT) return OF_MOUSE_BUTTON_MIDDLE;
        return OF_MOUSE_BUTTON_LEFT;
    case GLFW_MOUSE_BUTTON_RIGHT: return OF_MOUSE_BUTTON_RIGHT;
    case GLFW_MOUSE_BUTTON_MIDDLE: return OF_MOUSE_BUTTON_MIDDLE;
    default: return glfwButton;  // further buttons keep their number
    }
}
}  // namespace

void ofPointerTranslator::cursor(double x, double y, double pixelScale) {
    x_ = float(std::trunc(x * pixelScale));
    y_ = float(std::trunc(y * pixelScale));
    known_ = true;
    if (pressed_) ofEvents().notifyMouseDragged(x_, y_, pressButton_);
    else ofEvents().notifyMouseMoved(x_, y_);
}

void ofPointerTranslator::button(int glfwButton, int action, int mods) {
    if (action == GLFW_PRESS) {
        pressed_ = true;
        pressGlfwButton_ = glfwButton;
        pressButton_ = toolkitButton(glfwButton, mods);
        ofEvents().notifyMousePressed(x_, y_, pressButton_);
    } else {
        // Any release ends the drag; the pressed button keeps the number its press had.
        int b = glfwButton == pressGlfwButton_ ? pressButton_ : toolkitButton(glfwButton, mods);
        pressed_ = false;
        pressGlfwButton_ = -1;
        ofEvents().notifyMouseReleased(x_, y_, b);
    }
}

bool ofPointerTranslator::isNew(double x, double y, double pixelScale) const {
    return !known_ || float(std::trunc(x * pixelScale)) != x_ || float(std::trunc(y * pixelScale)) != y_;
}

void ofPointerTranslator::adopt(double x, double y, double pixelScale) {
    x_ = float(std::trunc(x * pixelScale));
    y_ = float(std::trunc(y * pixelScale));
    known_ = true;
    pressed_ = false;
    pressGlfwButton_ = -1;
}

void ofPointerTranslator::scroll(double dx, double dy) { ofEvents().notifyMouseScrolled(x_, y_, float(dx), float(dy)); }

void ofPointerTranslator::enter(bool entered) {
    if (entered) ofEvents().notifyMouseEntered(x_, y_);
    else ofEvents().notifyMouseExited(x_, y_);
}

// --- window -------------------------------------------------------------------

namespace {
void logGlfwError(int code, const char* text) { ofLogError("ofAppGLFWWindow") << "GLFW error " << code << ": " << text; }

// Finds whether a pointer motion or crossing is queued, without taking any
// event from the queue.
Bool notesPointerEvent(Display*, XEvent* event, XPointer found) {
    if (event->type == MotionNotify || event->type == EnterNotify || event->type == LeaveNotify)
        *reinterpret_cast<bool*>(found) = true;
    return False;
}

// The highest refresh rate of the connected displays, 0 when none is known:
// pacing to the fastest one never slows a window on any of them.
int fastestRefreshRate() {
    int count = 0, fastest = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count; ++i) {
        const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
        if (mode && mode->refreshRate > fastest) fastest = mode->refreshRate;
    }
    return fastest;
}
}  // namespace

ofAppGLFWWindow::~ofAppGLFWWindow() { close(); }

ofAppGLFWWindow* ofAppGLFWWindow::from(GLFWwindow* w) { return static_cast<ofAppGLFWWindow*>(glfwGetWindowUserPointer(w)); }

// Nothing while a modal dialog runs (beginModal). And once a termination
// signal has arrived the loop ends after this poll: the input still queued
// behind it (a backlog of presses or slider drags, each a pipeline run) is
// dropped rather than worked off first.
bool ofAppGLFWWindow::deliversInput() const { return !modal_ && ofPendingSignal() == 0; }

// GLFW's X11 backend drops a motion event that lands on the position it last
// warped the pointer to, which is (0, 0) until it ever warps (this program
// never does): a move to the window's top-left pixel would be lost, and a
// press there reported where the pointer was before. So the window system's
// pointer position is compared with the last one delivered after each poll
// and before each press, and a difference goes out as a move (or a drag),
// while the pointer is over the window or a button is held. Not while a
// motion or crossing is queued: those carry older positions of their own
// and go out first, in order; the next look sees the rest.
void ofAppGLFWWindow::catchUpPointer() {
    double x = 0, y = 0;
    glfwGetCursorPos(window_, &x, &y);  // a round trip: what the server sent before its answer is queued now
    const double scale = getPixelScale();
    if (!pointer_.isNew(x, y, scale)) return;
    bool queued = false;
    XEvent unused;
    XCheckIfEvent(glfwGetX11Display(), &unused, notesPointerEvent, reinterpret_cast<XPointer>(&queued));
    if (queued) return;
    if (!pointer_.isPressed() && !glfwGetWindowAttrib(window_, GLFW_HOVERED)) return;
    pointer_.cursor(x, y, scale);
}

bool ofAppGLFWWindow::setup(int w, int h, ofWindowMode mode) {
    glfwSetErrorCallback(logGlfwError);
    if (!glfwInit()) {
        ofLogError("ofAppGLFWWindow") << "couldn't initialise GLFW";
        return false;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);  // shown on the first frame, after setup
    GLFWmonitor* monitor = mode == OF_WINDOW ? nullptr : glfwGetPrimaryMonitor();
    window_ = glfwCreateWindow(w, h, "monocrop", monitor, nullptr);
    if (!window_) {
        ofLogError("ofAppGLFWWindow") << "couldn't create a window with an OpenGL 2.1 context";
        glfwTerminate();
        return false;
    }
    // GLEW asks the current context for its version: make it current first.
    glfwMakeContextCurrent(window_);
    glewExperimental = GL_TRUE;
    GLenum err = glewInit();
    if (err != GLEW_OK) {
        ofLogError("ofAppGLFWWindow") << "couldn't load the OpenGL entry points: "
                                      << reinterpret_cast<const char*>(glewGetErrorString(err));
        close();
        return false;
    }
    glfwSwapInterval(1);
    // Key callbacks then say whether NumLock is on, which decides what the
    // keypad's digit keys are.
    glfwSetInputMode(window_, GLFW_LOCK_KEY_MODS, GLFW_TRUE);
    glfwSetWindowUserPointer(window_, this);
    installCallbacks();
    ofSetGLAvailable(true);
    return true;
}

void ofAppGLFWWindow::close() {
    if (!window_) return;
    ofSetGLAvailable(false);
    glfwDestroyWindow(window_);
    window_ = nullptr;
    visible_ = false;
    glfwTerminate();
}

void ofAppGLFWWindow::installCallbacks() {
    glfwSetKeyCallback(window_, [](GLFWwindow* w, int key, int scancode, int action, int mods) {
        ofAppGLFWWindow* self = from(w);
        if (!self->deliversInput()) return;
        if (action != GLFW_RELEASE) {
            self->keys_.flush();
            self->catchUpPointer();  // Return captures where the pointer is
        }
        self->keys_.key(key, scancode, action, mods);
    });
    glfwSetCharCallback(window_, [](GLFWwindow* w, unsigned int codepoint) {
        ofAppGLFWWindow* self = from(w);
        if (!self->deliversInput()) return;
        self->keys_.character(codepoint);
    });
    glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double x, double y) {
        ofAppGLFWWindow* self = from(w);
        if (!self->deliversInput()) return;
        self->keys_.flush();
        self->pointer_.cursor(x, y, self->getPixelScale());
    });
    glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int button, int action, int mods) {
        ofAppGLFWWindow* self = from(w);
        if (!self->deliversInput()) return;
        self->keys_.flush();
        if (action == GLFW_PRESS) self->catchUpPointer();
        self->pointer_.button(button, action, mods);
    });
    glfwSetScrollCallback(window_, [](GLFWwindow* w, double dx, double dy) {
        ofAppGLFWWindow* self = from(w);
        if (!self->deliversInput()) return;
        self->keys_.flush();
        self->pointer_.scroll(dx, dy);
    });
    glfwSetCursorEnterCallback(window_, [](GLFWwindow* w, int entered) {
        ofAppGLFWWindow* self = from(w);
        if (!self->deliversInput()) return;
        self->keys_.flush();
        self->pointer_.enter(entered == GLFW_TRUE);
    });
    glfwSetFramebufferSizeCallback(window_, [](GLFWwindow* w, int width, int height) {
        ofAppGLFWWindow* self = from(w);
        if (!self->deliversInput()) return;
        self->keys_.flush();
        ofEvents().notifyWindowResized(width, height);
    });
    glfwSetWindowIconifyCallback(window_, [](GLFWwindow* w, int iconified) { from(w)->iconified_ = iconified == GLFW_TRUE; });
    glfwSetDropCallback(window_, [](GLFWwindow* w, int count, const char** paths) {
        ofAppGLFWWindow* self = from(w);
        if (!self->deliversInput()) return;
        self->keys_.flush();
        ofDragInfo info;
        info.files.assign(paths, paths + count);
        info.x = self->pointer_.x();
        info.y = self->pointer_.y();
        ofEvents().notifyDragEvent(info);
    });
}

void ofAppGLFWWindow::show() {
    if (!window_ || visible_) return;
    // Some drivers (Mesa's software rasteriser) learn a new window size only
    // at a buffer swap, and setup has usually resized the hidden window: swap
    // once while it is still hidden, so the first frame shown has the size.
    glfwSwapBuffers(window_);
    glfwShowWindow(window_);
    visible_ = true;
    pacer_.setRefreshRate(fastestRefreshRate());
}

void ofAppGLFWWindow::beginFrame() {
    if (window_) ofBeginFrame(getWidth(), getHeight());
}

void ofAppGLFWWindow::swapBuffers() {
    if (!window_) return;
    glfwSwapBuffers(window_);
    // Where the swap did not wait for the display, wait here instead; the
    // input that arrives meanwhile is delivered right after, as it would be
    // after a swap that waited.
    std::this_thread::sleep_until(pacer_.holdUntil(ofFramePacer::Clock::now()));
}

void ofAppGLFWWindow::pollEvents() {
    if (!window_) return;
    glfwPollEvents();
    if (!deliversInput()) return;
    keys_.flush();
    catchUpPointer();
}

void ofAppGLFWWindow::waitEvents() {
    if (!window_) return;
    // The signal handler only sets a flag (it may do no more), and the wait
    // may not be woken by it: the signal can go to another thread.
    glfwWaitEventsTimeout(0.05);
    // No pointer to catch up with: it is over no minimised window.
    if (deliversInput()) keys_.flush();
}

bool ofAppGLFWWindow::closeRequested() const { return window_ && glfwWindowShouldClose(window_); }

void ofAppGLFWWindow::beginModal() { modal_ = true; }

void ofAppGLFWWindow::endModal() {
    if (!modal_) return;
    if (window_) {
        glfwPollEvents();  // dropped with the rest
        keys_.forget();
        double x = 0, y = 0;
        glfwGetCursorPos(window_, &x, &y);
        pointer_.adopt(x, y, getPixelScale());
    }
    modal_ = false;
}

int ofAppGLFWWindow::eventConnection() const { return window_ ? ConnectionNumber(glfwGetX11Display()) : -1; }

bool ofAppGLFWWindow::eventsQueued() const { return window_ && QLength(glfwGetX11Display()) > 0; }

void ofAppGLFWWindow::restoreAfterDialog() {
    if (!window_) return;
    glfwMakeContextCurrent(window_);
    glfwFocusWindow(window_);
}

unsigned long ofAppGLFWWindow::getX11Window() const { return window_ ? glfwGetX11Window(window_) : 0; }

double ofAppGLFWWindow::getPixelScale() const {
    if (!window_) return 1.0;
    int ww = 0, wh = 0, fw = 0, fh = 0;
    glfwGetWindowSize(window_, &ww, &wh);
    glfwGetFramebufferSize(window_, &fw, &fh);
    return ww > 0 ? double(fw) / double(ww) : 1.0;
}

void ofAppGLFWWindow::setWindowShape(int w, int h) {
    if (!window_) return;
    // Sizes are in framebuffer pixels, GLFW wants window units.
    double scale = getPixelScale();
    glfwSetWindowSize(window_, int(w / scale), int(h / scale));
}

int ofAppGLFWWindow::getWidth() const {
    int w = 0, h = 0;
    if (window_) glfwGetFramebufferSize(window_, &w, &h);
    return w;
}

int ofAppGLFWWindow::getHeight() const {
    int w = 0, h = 0;
    if (window_) glfwGetFramebufferSize(window_, &w, &h);
    return h;
}

void ofAppGLFWWindow::setClipboardString(const std::string& text) {
    if (window_) glfwSetClipboardString(window_, text.c_str());
}

std::string ofAppGLFWWindow::getClipboardString() {
    const char* text = window_ ? glfwGetClipboardString(window_) : nullptr;
    return text ? std::string(text) : std::string();
}
