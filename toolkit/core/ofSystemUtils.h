// The system's open-file dialog (GTK 3 file chooser).
#pragma once
#include <functional>
#include <string>

class ofFileDialogResult {
public:
    std::string getName() const { return fileName; }
    std::string getPath() const { return filePath; }
    std::string filePath;
    std::string fileName;
    bool bSuccess = false;
};

// Modal; one file; symbolic links resolved to their targets. bSuccess is
// true only when a non-empty path was chosen.
ofFileDialogResult ofSystemLoadDialog(std::string windowTitle = "", bool folderSelection = false,
                                      std::string defaultPath = "");

// Tests answer the dialog without showing it.
using ofLoadDialogHandler = std::function<ofFileDialogResult(const std::string& title, bool folders, const std::string& defaultPath)>;
void ofSetLoadDialogHandler(ofLoadDialogHandler handler);
