#include "ofApp.h"

int main() {
    ofSetupOpenGL(1024, 768, OF_WINDOW);
    // Value-initialised: the storage is zeroed before the members are built.
    ofRunApp(new ofApp());
    return 0;
}
