// The GLFW window: one OpenGL 2.1 context, hidden until the first frame, and
// the translation of GLFW's input callbacks into the core events
// (ofEvents()). The two translators below hold no GLFW state, so they can be
// fed GLFW's constants directly (tests do).
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "ofAppBaseWindow.h"
#include "ofConstants.h"
#include "ofFramePacer.h"

struct GLFWwindow;

// GLFW reports a key press first (a key name) and then, for keys that type
// something, the character. Printable keys are therefore held back until their
// character arrives and are delivered as its code point ('+' with shift and
// keypad '+' both give 43); special keys are delivered at once with the
// toolkit's codes. A held-back press that gets no character (Control held, a
// dead key) is delivered by flush(), which the window calls before any other
// event, with the key's own character, so the order of events is kept. The
// keypad's digit and decimal keys type their characters only with NumLock on
// (GLFW's lock-key modifiers must be enabled); with it off they are special
// keys with codes of their own, as the keys they then stand for type nothing.
class ofKeyTranslator {
public:
    // Code for special keys that have no name of their own in ofConstants.h:
    // this base plus the GLFW key, above every Unicode code point.
    static constexpr int otherKeyBase = 0x110000;

    // The GLFW key callback's arguments as GLFW passes them.
    void key(int glfwKey, int scancode, int action, int mods);
    // The GLFW character callback's argument.
    void character(uint32_t codepoint);
    // Delivers a press that is still waiting for its character.
    void flush();
    // Forgets a press still waiting for its character and the keys held:
    // what happened to them meanwhile was never delivered.
    void forget();

private:
    void press(int key, int glfwKey, int scancode, uint32_t codepoint);

    bool pending_ = false;
    int pendingKey_ = 0, pendingScancode_ = 0, pendingMods_ = 0;
    // The code each held printable key was delivered with, so that its release
    // carries the same code (shift may be up by then).
    std::map<int, int> held_;
};

// Turns GLFW's cursor and button callbacks into moves, drags, presses and
// releases: positions are the cursor position times the pixel scale,
// truncated toward zero; a press is reported at the last reported position;
// motion between a press and the next release is a drag with that press's
// button, other motion a move. Buttons: 0 left, 1 middle, 2 right; a left
// press with Control counts as 2 and with Alt as 1.
class ofPointerTranslator {
public:
    void cursor(double x, double y, double pixelScale);
    void button(int glfwButton, int action, int mods);
    void scroll(double dx, double dy);
    void enter(bool entered);
    // True when the window system's position (x, y) is not the last one
    // delivered, or none was delivered yet: cursor() would report it.
    bool isNew(double x, double y, double pixelScale) const;
    // Takes (x, y) as the last position delivered, without delivering it,
    // and forgets a press whose release was never delivered.
    void adopt(double x, double y, double pixelScale);
    bool isPressed() const { return pressed_; }
    float x() const { return x_; }
    float y() const { return y_; }

private:
    float x_ = 0, y_ = 0;
    bool known_ = false;  // a position was delivered or adopted
    bool pressed_ = false;
    int pressGlfwButton_ = -1, pressButton_ = 0;
};

class ofAppGLFWWindow : public ofAppBaseWindow {
public:
    ofAppGLFWWindow() = default;
    ~ofAppGLFWWindow() override;
    ofAppGLFWWindow(const ofAppGLFWWindow&) = delete;
    ofAppGLFWWindow& operator=(const ofAppGLFWWindow&) = delete;

    // Initialises GLFW, creates the hidden window, makes its context current,
    // loads the GL entry points and turns vsync on. Logs and returns false on
    // any failure (then nothing is left open).
    bool setup(int w, int h, ofWindowMode mode);
    // Destroys the window (GL becomes unavailable) and terminates GLFW.
    void close();

    void show();
    bool isVisible() const { return visible_; }
    // Viewport, projection in window coordinates and the clear.
    void beginFrame();
    // Swaps, then waits out the rest of the refresh period when the swap
    // returned without waiting for the display (see ofFramePacer).
    void swapBuffers();
    // Delivers the input that arrived since the last call. A pointer
    // position that GLFW did not report then goes out as a move (see
    // catchUpPointer).
    void pollEvents();
    // Waits for an event for at most a twentieth of a second, then delivers
    // the input: the loop of a minimised window, which still sees a signal
    // soon.
    void waitEvents();
    // True while the window manager keeps the window minimised (iconified).
    bool isIconified() const { return iconified_; }
    // True once the close button was pressed.
    bool closeRequested() const;

    // While a modal dialog of another toolkit runs, the window keeps taking
    // its events from the window system (pollEvents), so that a window
    // manager's ping is answered and a close request is seen, but delivers
    // none of its input: keys, characters, buttons, moves, scrolls, drops,
    // pointer crossings. endModal drops what is still queued, forgets the
    // presses whose releases were dropped and takes the pointer's position
    // as known: nothing typed or clicked meanwhile is delivered afterwards.
    void beginModal();
    void endModal();
    // The dialog's wait: the window system connection's file descriptor (-1
    // without a window), and whether events have already been read from it
    // but not yet handled (they would not wake a wait on the descriptor).
    int eventConnection() const;
    bool eventsQueued() const;
    // Makes the context current and the window the front, focused one again
    // after a modal dialog of another toolkit.
    void restoreAfterDialog();

    // The X11 window's id, for dialogs of other toolkits that must stay
    // above it; 0 without a window.
    unsigned long getX11Window() const;

    // Framebuffer pixels per window unit (1 on X11).
    double getPixelScale() const;

    void setWindowShape(int w, int h) override;
    int getWidth() const override;
    int getHeight() const override;
    void setClipboardString(const std::string& text) override;
    std::string getClipboardString() override;

private:
    static ofAppGLFWWindow* from(GLFWwindow* w);
    void installCallbacks();
    bool deliversInput() const;
    void catchUpPointer();

    GLFWwindow* window_ = nullptr;
    bool visible_ = false;
    bool iconified_ = false;
    bool modal_ = false;
    ofKeyTranslator keys_;
    ofPointerTranslator pointer_;
    ofFramePacer pacer_;
};
