#pragma once
#include "ofxBaseGui.h"
#include "ofxButton.h"
#include "ofxGuiGroup.h"
#include "ofxPanel.h"
#include "ofxSlider.h"
#include "ofxToggle.h"
