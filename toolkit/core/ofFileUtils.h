// Files, paths and the data folder.
#pragma once
#include <functional>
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

// A file's place for one load or save of a settings file (ofWholeFile.cpp):
// the path resolved once, through every symbolic link on the way, to the
// folder that holds the file (kept open while the place lives) and the
// file's name in that folder. Reading and replacing go through that one
// resolution, so a path that changes meanwhile cannot make them reach two
// different files, and a symbolic link stays a link: the file it leads to is
// the one replaced, or created when the link dangles. A path that is not a
// regular file is never opened, so neither call ever blocks.
class ofFilePlace {
public:
    explicit ofFilePlace(const std::string& path);
    ~ofFilePlace();
    ofFilePlace(const ofFilePlace&) = delete;
    ofFilePlace& operator=(const ofFilePlace&) = delete;

    // Reads the whole file: 0, or the errno value of the failure: ENOENT
    // when there is no file, EISDIR or ENOTSUP when it is not a regular
    // file, EFBIG when it holds more than maxBytes (left unread).
    int read(std::string& contents, size_t maxBytes) const;
    // Replaces the file's contents as a whole or not at all: the text goes
    // to a new file beside it, created readable by its owner alone, given
    // the old file's owner (where permitted; else its group, where
    // permitted), ACL and mode, or for a new file the mode a plain create
    // gives, and only then filled; it takes the old file's place once every
    // byte is written and flushed to disk. Temporary files of this file left
    // by processes that no longer run are removed first. 0, or the errno
    // value of the step that failed, with the old file exactly as it was;
    // ENOTSUP or EISDIR when the path is there but is not a regular file,
    // EACCES when the file may not be written.
    int replace(const std::string& contents) const;

    // For tests: called with the temporary file's descriptor as soon as it
    // is created, and again once it has its final owner, ACL and mode, just
    // before the text goes in.
    static std::function<void(int fd)> watchTemporary;

private:
    int folder = -1;      // the folder that holds the file; -1 when unresolved
    int error = 0;        // why the path could not be resolved
    std::string name;     // the file's name in that folder
};
