// A titled column of controls bound to one parameter group. Controls stack
// directly below the title row and each other, with no gap; the group's
// rectangle covers the title row and all its controls. The group forwards
// pointer events to its controls: only a top-level panel listens to the core
// events.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ofxBaseGui.h"

class ofxGuiGroup : public ofxBaseGui {
public:
    ofxGuiGroup();
    ~ofxGuiGroup() override;

    ofxGuiGroup* setup(const std::string& name = "", const std::string& filename = "settings.xml", float x = 10,
                       float y = 10);
    // A group showing the parameters of an existing group: its parameter group
    // is that group itself (the same storage), one control per parameter.
    ofxGuiGroup* setup(const ofParameterGroup& parameters, const std::string& filename = "settings.xml",
                       float x = 10, float y = 10);

    // A control made elsewhere: shown, not owned. Its parameter joins the group.
    void add(ofxBaseGui* control);
    // Controls the group makes and owns, bound to the same storage as p.
    void add(ofParameter<float>& p);
    void add(ofParameter<int>& p);
    void add(ofParameter<bool>& p);
    // A nested group: one check box per bool parameter, a slider per number.
    void add(const ofParameterGroup& group);

    // Moves the group and every control in it.
    void setPosition(float x, float y) override;
    size_t getNumControls() const { return collection.size(); }
    ofxBaseGui* getControl(size_t i) { return collection.at(i); }
    // The first control of that name, or nullptr.
    ofxBaseGui* getControl(const std::string& name);

    ofAbstractParameter& getParameter() override { return parameters; }

    bool mouseMoved(ofMouseEventArgs& args) override;
    bool mousePressed(ofMouseEventArgs& args) override;
    bool mouseDragged(ofMouseEventArgs& args) override;
    bool mouseReleased(ofMouseEventArgs& args) override;

protected:
    void render() override;
    void cancelPress() override;
    void addOwned(std::unique_ptr<ofxBaseGui> control);
    // Places the control below the last one and takes over its events; the
    // parameter is left to the caller.
    void append(ofxBaseGui* control);
    // A control for one parameter of any supported type (nullptr otherwise).
    std::unique_ptr<ofxBaseGui> makeControl(ofAbstractParameter& p);
    // Height of the title row above the controls.
    virtual float headerHeight() const;

    std::vector<ofxBaseGui*> collection;
    std::vector<std::unique_ptr<ofxBaseGui>> owned;
    ofParameterGroup parameters;
    std::string filename;
};
