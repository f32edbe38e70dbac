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

void ofPointerTranslator::scroll(double dx, double dy) { ofEvents().notifyMouseScrolled(x_, y_, float(dx), float(dy)); }

void ofPointerTranslator::enter(bool entered) {
    if (entered) ofEvents().notifyMouseEntered(x_, y_);
    else ofEvents().notifyMouseExited(x_, y_);
}

// --- window -------------------------------------------------------------------

namespace {
void logGlfwError(int code, const char* text) { ofLogError("ofAppGLFWWindow") << "GLFW error " << code << ": " << text; }

// Once a termination signal has arrived the loop ends after this poll: the
// input still queued behind it (a backlog of presses or slider drags, each
// a pipeline run) is dropped rather than worked off first.
bool deliversInput() { return ofPendingSignal() == 0; }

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
        if (!deliversInput()) return;
        from(w)->keys_.key(key, scancode, action, mods);
    });
    glfwSetCharCallback(window_, [](GLFWwindow* w, unsigned int codepoint) {
        if (!deliversInput()) return;
        from(w)->keys_.character(codepoint);
    });
    glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double x, double y) {
        if (!deliversInput()) return;
        ofAppGLFWWindow* self = from(w);
        self->keys_.flush();
        self->pointer_.cursor(x, y, self->getPixelScale());
    });
    glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int button, int action, int mods) {
        if (!deliversInput()) return;
        ofAppGLFWWindow* self = from(w);
        self->keys_.flush();
        self->pointer_.button(button, action, mods);
    });
    glfwSetScrollCallback(window_, [](GLFWwindow* w, double dx, double dy) {
        if (!deliversInput()) return;
        ofAppGLFWWindow* self = from(w);
        self->keys_.flush();
        self->pointer_.scroll(dx, dy);
    });
    glfwSetCursorEnterCallback(window_, [](GLFWwindow* w, int entered) {
        if (!deliversInput()) return;
        ofAppGLFWWindow* self = from(w);
        self->keys_.flush();
        self->pointer_.enter(entered == GLFW_TRUE);
    });
    glfwSetFramebufferSizeCallback(window_, [](GLFWwindow* w, int width, int height) {
        if (!deliversInput()) return;
        from(w)->keys_.flush();
        ofEvents().notifyWindowResized(width, height);
    });
    glfwSetDropCallback(window_, [](GLFWwindow* w, int count, const char** paths) {
        if (!deliversInput()) return;
        ofAppGLFWWindow* self = from(w);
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
    if (deliversInput()) keys_.flush();
}

bool ofAppGLFWWindow::closeRequested() const { return window_ && glfwWindowShouldClose(window_); }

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
