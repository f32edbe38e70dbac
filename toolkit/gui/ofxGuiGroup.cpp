/*
 * Lays out a group as a column of controls under a title row. The group's rectangle starts as the
 * header and grows downward by each control's height as it is appended. collection holds plain
 * pointers in draw and event order. owned keeps alive the controls the group created itself, and
 * parameters mirrors the controls for settings files. Children never listen to core events; the
 * group forwards pointer events to each of them.
 */
#include "ofxGuiGroup.h"

#include "ofxSlider.h"
#include "ofxToggle.h"

ofxGuiGroup::ofxGuiGroup() = default;
ofxGuiGroup::~ofxGuiGroup() = default;

// Each setup starts an empty column.
ofxGuiGroup* ofxGuiGroup::setup(const std::string& name, const std::string& f, float x, float y) {
    // owned is cleared after collection, so no pointer in collection outlives the control it
    // names; controls added by pointer are dropped from the column but not destroyed.
    collection.clear();
    owned.clear();
    parameters = ofParameterGroup();
    parameters.setName(name);
    filename = f;
    b.set(x, y, float(defaultWidth), headerHeight());
    return this;
}

ofxGuiGroup* ofxGuiGroup::setup(const ofParameterGroup& p, const std::string& f, float x, float y) {
    collection.clear();
    owned.clear();
    parameters = p;
    filename = f;
    b.set(x, y, float(defaultWidth), headerHeight());
    // A parameter of an unsupported type gets no control but stays in parameters, since the whole
    // group p was copied; append, not add, because p already holds each parameter.
    for (size_t i = 0; i < p.size(); ++i) {
        auto control = makeControl(p.get(i));
        if (!control) continue;
        append(control.get());
        owned.push_back(std::move(control));
    }
    return this;
}

// A nested group becomes a sub-panel that takes this group's filename.
std::unique_ptr<ofxBaseGui> ofxGuiGroup::makeControl(ofAbstractParameter& p) {
    if (auto* v = dynamic_cast<ofParameter<bool>*>(&p)) return std::make_unique<ofxToggle>(*v);
    if (auto* v = dynamic_cast<ofParameter<float>*>(&p)) return std::make_unique<ofxFloatSlider>(*v);
    if (auto* v = dynamic_cast<ofParameter<int>*>(&p)) return std::make_unique<ofxIntSlider>(*v);
    if (auto* g = dynamic_cast<ofParameterGroup*>(&p)) {
        auto sub = std::make_unique<ofxGuiGroup>();
        sub->setup(*g, filename);
        return sub;
    }
    return nullptr;
}

void ofxGuiGroup::append(ofxBaseGui* c) {
    // The group forwards events itself, so a child still listening would see each event twice.
    c->unregisterMouseEvents();
    // Example: a group at y 0 with an 18-pixel header puts its first 18-pixel control at y 18 and
    // grows to 36, so the next one goes at y 36.
    c->setPosition(b.x, b.y + b.height);
    b.height += c->getHeight();
    collection.push_back(c);
}

// Unlike append, also adds the control's parameter to the group; the caller keeps ownership of c.
void ofxGuiGroup::add(ofxBaseGui* c) {
    if (!c) return;
    append(c);
    parameters.add(c->getParameter());
}

void ofxGuiGroup::addOwned(std::unique_ptr<ofxBaseGui> c) {
    add(c.get());
    owned.push_back(std::move(c));
}

void ofxGuiGroup::add(ofParameter<float>& p) { addOwned(std::make_unique<ofxFloatSlider>(p)); }
void ofxGuiGroup::add(ofParameter<int>& p) { addOwned(std::make_unique<ofxIntSlider>(p)); }
void ofxGuiGroup::add(ofParameter<bool>& p) { addOwned(std::make_unique<ofxToggle>(p)); }

void ofxGuiGroup::add(const ofParameterGroup& g) {
    auto sub = std::make_unique<ofxGuiGroup>();
    sub->setup(g, filename);
    addOwned(std::move(sub));
}

void ofxGuiGroup::setPosition(float x, float y) {
    // Every child moves by the same offset, so the layout is kept; a child group moves its own
    // children in turn.
    const float dx = x - b.x, dy = y - b.y;
    b.setPosition(x, y);
    for (ofxBaseGui* c : collection) {
        const ofPoint at = c->getPosition();
        c->setPosition(at.x + dx, at.y + dy);
    }
}

ofxBaseGui* ofxGuiGroup::getControl(const std::string& name) {
    for (ofxBaseGui* c : collection)
        if (c->getName() == name) return c;
    return nullptr;
}

bool ofxGuiGroup::mouseMoved(ofMouseEventArgs& a) { return b.inside(a.x, a.y); }

// Every control sees every press, drag and release (each keeps its own
// state); the event is taken when one of them took it.
bool ofxGuiGroup::mousePressed(ofMouseEventArgs& a) {
    bool taken = false;
    // The call comes before ||, so each control is called even after one has taken the event.
    for (ofxBaseGui* c : collection) taken = c->mousePressed(a) || taken;
    return taken;
}

bool ofxGuiGroup::mouseDragged(ofMouseEventArgs& a) {
    bool taken = false;
    for (ofxBaseGui* c : collection) taken = c->mouseDragged(a) || taken;
    return taken;
}

bool ofxGuiGroup::mouseReleased(ofMouseEventArgs& a) {
    bool taken = false;
    for (ofxBaseGui* c : collection) taken = c->mouseReleased(a) || taken;
    return taken;
}

void ofxGuiGroup::cancelPress() {
    // cancelPress is protected in the base class, so it is reached through the base's static
    // helper.
    for (ofxBaseGui* c : collection) cancelPressOf(c);
}

void ofxGuiGroup::render() {
    // The title row: a thin accent on the left, the group's name.
    fillRect(Style::panel, b.x, b.y, b.width, headerHeight());
    fillRect(Style::fill, b.x + 1, b.y + 3, 2, headerHeight() - 6);
    drawLabel(parameters.getName(), Style::dimText, b.x + 7, baseline(b.y));
    // Each child's draw() records its own frame as well.
    for (ofxBaseGui* c : collection) c->draw();
}

float ofxGuiGroup::headerHeight() const { return float(defaultHeight); }
