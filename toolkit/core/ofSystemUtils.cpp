// Placeholder: replaced by the GTK implementation.
#include "ofSystemUtils.h"
static ofLoadDialogHandler handler;
void ofSetLoadDialogHandler(ofLoadDialogHandler h) { handler = std::move(h); }
ofFileDialogResult ofSystemLoadDialog(std::string t, bool f, std::string d) {
    if (handler) return handler(t, f, d);
    return {};
}
