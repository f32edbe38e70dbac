/*
 * Connects an application's event forms to the core events, and disconnects them again. bindAll
 * goes through a fixed list of event and method pairs and hands each pair to bind. bind either
 * adds the pair at OF_EVENT_ORDER_APP or removes it. A pair is matched by the object and the
 * member pointer. ofEvent::add first removes an identical listener, so binding the same app twice
 * leaves a single registration.
 */
#include "ofBaseApp.h"

namespace {
using A = ofBaseApp;
using EventFn = void (A::*)(ofEventArgs&);
using KeyFn = void (A::*)(ofKeyEventArgs&);
using MouseFn = void (A::*)(ofMouseEventArgs&);
using ResizeFn = void (A::*)(ofResizeEventArgs&);
using DragFn = void (A::*)(ofDragInfo&);
using MessageFn = void (A::*)(ofMessage&);

template <class E, class F> void bind(bool on, ofBaseApp* app, E& event, F method) {
    if (on) event.add(app, method, OF_EVENT_ORDER_APP);
    else event.remove(app, method);
}

void bindAll(bool on, ofBaseApp* app) {
    ofCoreEvents& e = ofEvents();
    // Each static_cast picks the overload that takes the event argument from among the same-named
    // virtuals. Without it, the member pointer would be ambiguous. The call through it still
    // dispatches virtually, so subclass overrides run.
    bind(on, app, e.setup, static_cast<EventFn>(&A::setup));
    bind(on, app, e.update, static_cast<EventFn>(&A::update));
    bind(on, app, e.draw, static_cast<EventFn>(&A::draw));
    bind(on, app, e.exit, static_cast<EventFn>(&A::exit));
    bind(on, app, e.keyPressed, static_cast<KeyFn>(&A::keyPressed));
    bind(on, app, e.keyReleased, static_cast<KeyFn>(&A::keyReleased));
    bind(on, app, e.mouseMoved, static_cast<MouseFn>(&A::mouseMoved));
    bind(on, app, e.mouseDragged, static_cast<MouseFn>(&A::mouseDragged));
    bind(on, app, e.mousePressed, static_cast<MouseFn>(&A::mousePressed));
    bind(on, app, e.mouseReleased, static_cast<MouseFn>(&A::mouseReleased));
    bind(on, app, e.mouseScrolled, static_cast<MouseFn>(&A::mouseScrolled));
    bind(on, app, e.mouseEntered, static_cast<MouseFn>(&A::mouseEntered));
    bind(on, app, e.mouseExited, static_cast<MouseFn>(&A::mouseExited));
    bind(on, app, e.windowResized, static_cast<ResizeFn>(&A::windowResized));
    // The drag and message events go to dragged and messageReceived, which forward by value to
    // dragEvent and gotMessage.
    bind(on, app, e.fileDragEvent, static_cast<DragFn>(&A::dragged));
    bind(on, app, e.messageEvent, static_cast<MessageFn>(&A::messageReceived));
}
}  // namespace

void ofBindAppEvents(ofBaseApp* app) { bindAll(true, app); }
void ofUnbindAppEvents(ofBaseApp* app) { bindAll(false, app); }
