// The clipboard text that the application computes, without a window, for a
// picture opened with the pan offset 0 and captured with the pointer at
// (X, Y): what the end-to-end tests expect the real program to serve.
//
//   e2e_export_text c|quillo PICTURE X Y
//
// Prints the text byte for byte to standard output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ofApp.h"

int main(int argc, char** argv) {
    if (argc != 5 || (std::strcmp(argv[1], "c") != 0 && std::strcmp(argv[1], "quillo") != 0)) {
        std::fprintf(stderr, "usage: %s c|quillo PICTURE X Y\n", argv[0]);
        return 2;
    }
    // Value-initialised, as the program's own main makes it.
    std::unique_ptr<ofApp> app(new ofApp());
    app->setup();

    ofFileDialogResult chosen;
    chosen.filePath = argv[2];
    chosen.bSuccess = true;
    app->processOpenFileSelection(chosen);
    if (!app->ditheredImage.getPixels().isAllocated()) {
        std::fprintf(stderr, "%s: no picture from %s\n", argv[0], argv[2]);
        return 1;
    }
    app->mouseMoved(std::atoi(argv[3]), std::atoi(argv[4]));
    app->processCapture();
    if (argv[1][0] == 'c') app->copyCcodeClicked();
    else app->copyQuilloClicked();

    const std::string text = ofGetWindowPtr()->getClipboardString();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
