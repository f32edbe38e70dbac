// The window layer without a display: how GLFW's key and pointer callbacks
// become the toolkit's events, the frame pacing, the signal flag, and the
// runner's ownership.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <string>
#include <vector>

#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofFramePacer.h"
#include "ofMainLoop.h"

namespace {
// Records the core key and pointer events as short strings.
struct Recorder {
    // Each event in the order it arrived: "P<key>" or "R<key>" for a key press or release, or
    // "<kind> x y button" for a pointer event.
    std::vector<std::string> seen;
    Recorder() {
        ofCoreEvents& e = ofEvents();
        // The same priority 0 is passed to ofRemoveListener in the destructor, so each add is
        // paired with a matching remove.
        ofAddListener(e.keyPressed, this, &Recorder::pressed, 0);
        ofAddListener(e.keyReleased, this, &Recorder::released, 0);
        for (auto* ev : mouseEvents()) ofAddListener(*ev, this, &Recorder::mouse, 0);
    }
    // Undoes every registration from the constructor, so a Recorder leaving scope no longer hears
    // the core events; tests build many Recorders one after another.
    ~Recorder() {
        ofCoreEvents& e = ofEvents();
        ofRemoveListener(e.keyPressed, this, &Recorder::pressed, 0);
        ofRemoveListener(e.keyReleased, this, &Recorder::released, 0);
        for (auto* ev : mouseEvents()) ofRemoveListener(*ev, this, &Recorder::mouse, 0);
    }
    // One list serves both the constructor and the destructor, so adding and removing always cover
    // the same four pointer events.
    static std::vector<ofEvent<ofMouseEventArgs>*> mouseEvents() {
        ofCoreEvents& e = ofEvents();
        return {&e.mouseMoved, &e.mouseDragged, &e.mousePressed, &e.mouseReleased};
    }
    void pressed(ofKeyEventArgs& k) { seen.push_back("P" + std::to_string(k.key)); }
    void released(ofKeyEventArgs& k) { seen.push_back("R" + std::to_string(k.key)); }
    void mouse(ofMouseEventArgs& m) {
        // Indexed by m.type, so the order here decides which word each type value prints as in the
        // expected strings.
        static const char* names[] = {"press", "move", "release", "drag"};
        // Positions printed as given, to show they arrive already truncated.
        char buf[64];
        // %g prints 10.0 as "10" but 10.9 as "10.9", so a coordinate that was not truncated before
        // delivery would show its fraction.
        std::snprintf(buf, sizeof buf, "%s %g %g %d", names[m.type], double(m.x), double(m.y), m.button);
        seen.push_back(buf);
    }
};

using Strings = std::vector<std::string>;

// One GLFW key callback: key, action, mods; scancodes follow the key.
struct Key { int key, action, mods; };
// A character callback is written as a Key with key 0 and the code point as action.
Key chr(uint32_t c) { return {0, int(c), 0}; }

// Replays GLFW calls into the translator while a Recorder listens, and returns what was delivered.
// Each key is given the scancode key + 1000, so every key has its own scancode.
Strings feed(ofKeyTranslator& t, const std::vector<Key>& calls) {
    Recorder r;
    for (const Key& k : calls) {
        // A Key whose key is 0 stands for a character callback, as built by chr.
        if (k.key == 0) t.character(uint32_t(k.action));
        else t.key(k.key, k.key + 1000, k.action, k.mods);
    }
    // A press held back for a character that never arrived is only delivered by this flush.
    // Without it, a case ending in such a press (NumLock off, keypad decimal) would lose its last
    // event.
    t.flush();
    return r.seen;
}
}  // namespace

TEST(KeyTranslator, DeliversToolkitCodes) {
    // Shorthands for the GLFW actions and modifier bits used in the case table below.
    const int P = GLFW_PRESS, R = GLFW_RELEASE, S = GLFW_MOD_SHIFT, C = GLFW_MOD_CONTROL, N = GLFW_MOD_NUM_LOCK;
    // A key without a character: a press or release with a code of its own.
    auto other = [](int glfwKey, char what) { return what + std::to_string(ofKeyTranslator::otherKeyBase + glfwKey); };
    struct Case { const char* what; std::vector<Key> calls; Strings want; };
    // In the first case, the left Shift press gives P1 and P4097, while the right Shift gives P1
    // and P8193 and Control gives P2 and P4098. Shift+= is held back until its character arrives
    // and is then delivered as P43 ('+'). Its release is R43.
    const Case cases[] = {
        {"'+' typed with shift is its code point; the modifier comes twice",
         {{GLFW_KEY_LEFT_SHIFT, P, 0}, {GLFW_KEY_EQUAL, P, S}, chr('+'), {GLFW_KEY_EQUAL, R, S}, {GLFW_KEY_LEFT_SHIFT, R, S}},
         {"P1", "P4097", "P43", "R43", "R1", "R4097"}},
        {"keypad plus", {{GLFW_KEY_KP_ADD, P, 0}, chr('+'), {GLFW_KEY_KP_ADD, R, 0}}, {"P43", "R43"}},
        {"a release after shift went up keeps the code of the press",
         {{GLFW_KEY_RIGHT_SHIFT, P, 0}, {GLFW_KEY_EQUAL, P, S}, chr('+'), {GLFW_KEY_RIGHT_SHIFT, R, S}, {GLFW_KEY_EQUAL, R, 0}},
         {"P1", "P8193", "P43", "R1", "R8193", "R43"}},
        {"Return, keypad Enter, Escape, arrows",
         {{GLFW_KEY_ENTER, P, 0}, {GLFW_KEY_KP_ENTER, P, 0}, {GLFW_KEY_ESCAPE, P, 0}, {GLFW_KEY_LEFT, P, 0},
          {GLFW_KEY_UP, P, 0}, {GLFW_KEY_RIGHT, P, 0}, {GLFW_KEY_DOWN, P, 0}},
         {"P13", "P13", "P27", "P356", "P357", "P358", "P359"}},
        {"no character (Control held): the key's own character, in order before the next key",
         {{GLFW_KEY_LEFT_CONTROL, P, 0}, {GLFW_KEY_A, P, C}, {GLFW_KEY_LEFT, P, C}, {GLFW_KEY_A, R, C}},
         {"P2", "P4098", "P97", "P356", "R97"}},
        {"auto-repeat presses again",
         {{GLFW_KEY_1, P, 0}, chr('1'), {GLFW_KEY_1, GLFW_REPEAT, 0}, chr('1'), {GLFW_KEY_1, R, 0}},
         {"P49", "P49", "R49"}},
        {"a key GLFW cannot name still types its character", {{GLFW_KEY_UNKNOWN, P, 0}, chr(233)}, {"P233"}},
        {"NumLock on: keypad digits type them, and give them with Control held as the main keys do",
         {{GLFW_KEY_KP_1, P, N}, chr('1'), {GLFW_KEY_KP_1, R, N}, {GLFW_KEY_KP_2, P, N | C}, {GLFW_KEY_KP_2, R, N | C},
          {GLFW_KEY_KP_3, P, N}, chr('3')},
         {"P49", "R49", "P50", "R50", "P51"}},
        {"NumLock off: keypad digits and decimal type nothing and are no digits",
         {{GLFW_KEY_KP_1, P, 0}, {GLFW_KEY_KP_1, R, 0}, {GLFW_KEY_KP_2, P, C}, {GLFW_KEY_KP_3, P, 0},
          {GLFW_KEY_KP_DECIMAL, P, 0}},
         {other(GLFW_KEY_KP_1, 'P'), other(GLFW_KEY_KP_1, 'R'), other(GLFW_KEY_KP_2, 'P'), other(GLFW_KEY_KP_3, 'P'),
          other(GLFW_KEY_KP_DECIMAL, 'P')}},
        {"NumLock off, Shift held: the keypad digit types it, and that counts",
         {{GLFW_KEY_KP_2, P, S}, chr('2'), {GLFW_KEY_KP_2, R, 0}}, {"P50", "R50"}},
        {"keypad Enter and operators whatever NumLock says",
         {{GLFW_KEY_KP_ENTER, P, 0}, {GLFW_KEY_KP_ENTER, P, N}, {GLFW_KEY_KP_SUBTRACT, P, 0}, chr('-'),
          {GLFW_KEY_KP_ADD, P, N}, chr('+')},
         {"P13", "P13", "P45", "P43"}},
        {"special keys without a name of their own get codes above Unicode",
         {{GLFW_KEY_CAPS_LOCK, P, 0}, {GLFW_KEY_F1, P, 0}, {GLFW_KEY_TAB, P, 0}},
         {"P" + std::to_string(ofKeyTranslator::otherKeyBase + GLFW_KEY_CAPS_LOCK), "P257", "P9"}},
    };
    // A new translator for each case, so no held press or remembered key carries over into the
    // next case.
    for (const Case& c : cases) {
        ofKeyTranslator t;
        EXPECT_EQ(feed(t, c.calls), c.want) << c.what;
    }
}

// Coordinates are scaled by the pixel scale and truncated toward zero, so -3.7 becomes -3. A move
// with the left button down becomes a drag, and press and release report the last cursor position.
TEST(PointerTranslator, TruncatesAndTracksPressesAndDrags) {
    Recorder r;
    ofPointerTranslator p;
    // With no button down, this is a plain move. The press that follows carries no position of its
    // own and takes 10,20 from here.
    p.cursor(10.9, 20.2, 1.0);
    p.button(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    p.cursor(-3.7, -12.9, 1.0);  // outside the window, left of and above it
    p.cursor(900.5, 700.5, 1.0);
    p.button(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    // At pixel scale 2, 10.3 and 5.6 become 20.6 and 11.2, which are delivered as 20 and 11.
    p.cursor(10.3, 5.6, 2.0);    // pixel scale 2
    EXPECT_EQ(r.seen, (Strings{"move 10 20 0", "press 10 20 0", "drag -3 -12 0", "drag 900 700 0",
                               "release 900 700 0", "move 20 11 0"}));
}

// forget drops both a press still waiting for its character and what each held key typed.
TEST(KeyTranslator, ForgetsAPressWaitingForItsCharacterAndTheKeysHeld) {
    Recorder r;
    ofKeyTranslator t;
    // Held back until the '+' character arrives, then delivered as P43.
    t.key(GLFW_KEY_EQUAL, 21, GLFW_PRESS, GLFW_MOD_SHIFT);
    t.character('+');
    t.key(GLFW_KEY_A, 38, GLFW_PRESS, 0);  // its character never came
    // Discards the A press waiting for its character, so the flush that follows delivers nothing
    // for it.
    t.forget();
    t.flush();
    // The release reports '=' itself (61) rather than the '+' (43) its press typed, because forget
    // cleared that memory.
    t.key(GLFW_KEY_EQUAL, 21, GLFW_RELEASE, 0);  // no longer known as the '+' it typed
    EXPECT_EQ(r.seen, (Strings{"P43", "R61"}));
}

// isNew compares pixels after scaling and truncation. At scale 2, 5.2 and 10.1 become 10.4 and
// 20.2, which truncate to the delivered 10,20.
TEST(PointerTranslator, TellsAPositionNotDeliveredAndAdoptsOneWithoutDelivering) {
    Recorder r;
    ofPointerTranslator p;
    // Before any delivery, even 0,0 counts as new, so the starting position is not taken as
    // already seen.
    EXPECT_TRUE(p.isNew(0, 0, 1.0)) << "nothing delivered yet, not even the corner";
    p.cursor(10.9, 20.2, 1.0);
    EXPECT_FALSE(p.isNew(10.2, 20.7, 1.0)) << "the same pixel";
    EXPECT_FALSE(p.isNew(5.2, 10.1, 2.0)) << "the same pixel at pixel scale 2";
    EXPECT_TRUE(p.isNew(0, 0, 1.0));
    p.button(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    // adopt takes 30,40 as the current position and clears the pressed state, but delivers
    // nothing: r.seen has no release or drag for it.
    p.adopt(30.5, 40.5, 1.0);  // the release was dropped
    EXPECT_FALSE(p.isNew(30, 40, 1.0));
    EXPECT_FALSE(p.isPressed());
    // 31,40 differs from the adopted 30,40, so this is delivered, and as a move because no button
    // is held.
    p.cursor(31, 40, 1.0);  // a move, no longer a drag
    p.button(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    EXPECT_EQ(r.seen, (Strings{"move 10 20 0", "press 10 20 0", "move 31 40 0", "press 31 40 0"}));
}

// The middle button maps to 1 and the right button to 2. Left with Control maps to 2 and left with
// Alt maps to 1. Right with Alt stays 2.
TEST(PointerTranslator, MapsButtonsAndModifiers) {
    struct Case { int button, mods, want; };
    const Case cases[] = {
        {GLFW_MOUSE_BUTTON_LEFT, 0, 0},
        {GLFW_MOUSE_BUTTON_MIDDLE, 0, 1},
        {GLFW_MOUSE_BUTTON_RIGHT, 0, 2},
        {GLFW_MOUSE_BUTTON_LEFT, GLFW_MOD_CONTROL, 2},
        {GLFW_MOUSE_BUTTON_LEFT, GLFW_MOD_ALT, 1},
        {GLFW_MOUSE_BUTTON_RIGHT, GLFW_MOD_ALT, 2},
    };
    for (const Case& c : cases) {
        Recorder r;
        ofPointerTranslator p;
        // No cursor call has come yet, so this press reports 0,0.
        p.button(c.button, GLFW_PRESS, c.mods);
        p.cursor(5, 6, 1.0);
        // The release passes no modifiers but must report the button chosen at the press, so the
        // translator keeps that mapping until release.
        p.button(c.button, GLFW_RELEASE, 0);  // the modifier may be up by then
        std::string b = std::to_string(c.want);
        EXPECT_EQ(r.seen, (Strings{"press 0 0 " + b, "drag 5 6 " + b, "release 5 6 " + b}))
            << "button " << c.button << " mods " << c.mods;
    }
}

TEST(FramePacer, HoldsOnlyFramesThatNoSwapWaitedFor) {
    using namespace std::chrono;
    using ms = duration<double, std::milli>;
    // The clock's epoch is the origin. at turns millisecond offsets into time points, and since
    // turns them back rounded to hundredths, so 16.666… compares as 16.67.
    const ofFramePacer::Clock::time_point t0{};
    auto at = [&](double msec) { return t0 + duration_cast<ofFramePacer::Clock::duration>(ms(msec)); };
    auto since = [&](ofFramePacer::Clock::time_point t) { return std::round(ms(t - t0).count() * 100) / 100; };

    struct Case { const char* what; int hz; std::vector<double> swapsReturn, want; };
    // Trace of the first case, with a 16.67 ms period: 0 → 0. 4 is held to 16.67. 20.67 is held to
    // 33.33, one period after 16.67. 40 is held to 50. When a frame returns at 30, past its
    // period, it goes at once, and 32 is held to 30 + 16.67 = 46.67.
    const Case cases[] = {
        {"no vertical sync: each frame held to a whole period after the last", 60,
         {0, 4, 20.67, 40}, {0, 16.67, 33.33, 50}},
        {"rate unknown: 60 Hz", 0, {0, 1}, {0, 16.67}},
        {"144 Hz", 144, {0, 1}, {0, 6.94}},
        {"a frame that took long goes on at once, and the next period counts from it", 60,
         {0, 30, 32}, {0, 30, 46.67}},
        {"vertical sync a little faster than the rate reported: never held", 60,
         {0, 16.6, 33.2, 49.8, 66.4}, {0, 16.6, 33.2, 49.8, 66.4}},
        {"vertical sync at half the rate reported: never held", 60, {0, 33.3, 66.7}, {0, 33.3, 66.7}},
    };
    for (const Case& c : cases) {
        ofFramePacer pacer;
        // A rate of 0 is paced as 60 Hz, as the second case shows. At 144 Hz the period is 1000 /
        // 144 ≈ 6.94 ms.
        pacer.setRefreshRate(c.hz);
        std::vector<double> got;
        for (double t : c.swapsReturn) got.push_back(since(pacer.holdUntil(at(t))));
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(SignalFlag, RecordsTheSignalAndRestoresTheDefault) {
    ofInstallSignalHandlers();
    EXPECT_EQ(ofPendingSignal(), 0);
    // raise runs the handler synchronously in this thread, so the flag is already set when checked
    // next.
    std::raise(SIGHUP);
    EXPECT_EQ(ofPendingSignal(), SIGHUP);
    struct sigaction now {};
    // A null new action only reads the current disposition.
    sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "a second hang-up must end the process";
    // Resets these five signals to their defaults so no handler set here stays in place for later
    // tests in the process.
    for (int sig : {SIGTERM, SIGQUIT, SIGINT, SIGHUP, SIGABRT}) std::signal(sig, SIG_DFL);
}

namespace {
// The counters are static because the runner creates no reference the test can reach: it gets a
// bare new'd pointer and deletes the app itself.
struct CountingApp : ofBaseApp {
    static int setups, destroyed, keys;
    void setup() override { ++setups; }
    void keyPressed(int) override { ++keys; }
    ~CountingApp() override { ++destroyed; }
};
// The counters are never reset, so the Runner test's exact counts of 1 hold only when it runs once
// per process.
int CountingApp::setups = 0, CountingApp::destroyed = 0, CountingApp::keys = 0;
}  // namespace

TEST(Runner, WithoutAWindowRunsSetupOnceThenDestroysTheAppAndUnbindsIt) {
    size_t listenersBefore = ofEvents().keyPressed.size();
    // ofRunApp takes ownership of the new'd app; destroyed == 1 below shows it deleted it.
    int status = ofRunApp(new CountingApp());
    EXPECT_NE(status, 0) << "no window: the loop cannot run";
    EXPECT_EQ(CountingApp::setups, 1);
    EXPECT_EQ(CountingApp::destroyed, 1);
    // An unchanged listener count shows the app's key listener was removed when the app was
    // unbound.
    EXPECT_EQ(ofEvents().keyPressed.size(), listenersBefore);
    ofEvents().notifyKeyPressed(' ');
    // keys stays 0, so the key notification reached no listener bound to the deleted app.
    EXPECT_EQ(CountingApp::keys, 0);
    EXPECT_NE(dynamic_cast<ofAppNoWindow*>(ofGetWindowPtr()), nullptr);
}
