// Files, paths and the data folder.
#pragma once
#include <string>

class ofFile {
public:
    enum Mode { ReadOnly, WriteOnly, ReadWrite, Append };
    ofFile() = default;
    // Files are only inspected here, never opened, so the mode is not kept.
    explicit ofFile(const std::string& path, Mode = ReadOnly) : path_(path) {}

    // True when the path is not empty and names an existing file-system entry.
    bool exists() const;
    // The file name's text after its last dot; empty when the name has no dot.
    std::string getExtension() const;
    std::string getFileName() const;
    std::string path() const { return path_; }

private:
    std::string path_;
};

// Resolves a relative path against the data folder ("data" beside the
// executable); an absolute path is returned as it is.
std::string ofToDataPath(const std::string& path, bool makeAbsolute = false);
// Moves the data folder (tests point it at a temporary folder).
void ofSetDataPathRoot(const std::string& root);
std::string ofGetDataPathRoot();

// Upper-cases every letter of UTF-8 text.
std::string ofToUpper(const std::string& text, const std::string& locale = "");

// Whole-file helpers used by the settings files (ofWholeFile.cpp). A path
// that is not a regular file is never opened, so neither call ever blocks.
//
// Reads the whole file; false when it is not a regular file, cannot be read
// or holds more than maxBytes.
bool ofReadFile(const std::string& path, std::string& contents, size_t maxBytes);
// Replaces the file's contents as a whole or not at all: the text is written
// to a new file in the same folder, which takes the old one's place only once
// every byte is written and flushed to disk. The old file's permissions (and
// owner, where allowed) carry over; a symbolic link keeps pointing to its
// target, which is the file replaced. False, with the old file exactly as it
// was, when any step fails, when the path exists but is not a regular file
// (or a link to one) and when the file may not be written.
bool ofWriteFile(const std::string& path, const std::string& contents);
