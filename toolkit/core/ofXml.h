// An XML document that holds parameter groups: the panels' settings files.
//
// Files are read by expat, in one pass that builds a plain tree (elements,
// text, CDATA sections, comments and processing instructions; no name pool,
// nothing that grows worse than linearly with a file's size), with any
// DOCTYPE refused, so no entity can ever be declared or expanded, and with
// files above 1 MiB and nesting deeper than 256 elements refused. Files are
// written without a declaration, one element per line, tab-indented, LF; a
// document that would exceed 1 MiB so is written on one line instead, so
// that whatever a load accepts, a save writes back in a form a load accepts,
// with the same text.
#pragma once
#include <memory>
#include <string>

#include "ofParameter.h"

class ofFilePlace;

class ofXml {
public:
    static constexpr size_t maxFileBytes = size_t(1) << 20;
    static constexpr int maxDepth = 256;

    ofXml();
    ~ofXml();
    ofXml(const ofXml&) = delete;
    ofXml& operator=(const ofXml&) = delete;

    // Reads a file (resolved against the data folder). On failure logs under
    // "ofXml", leaves the document empty and returns false.
    bool load(const std::string& path);
    // The same for a place resolved already; name is the file's name in the log lines.
    bool load(const ofFilePlace& place, const std::string& name);
    // Parses text; on failure logs "parse error: ...", leaves the document
    // empty and returns false.
    bool loadFromBuffer(const std::string& text);
    // Writes the whole document to a file (resolved against the data folder),
    // always within maxFileBytes, so that a load accepts it again: in the
    // layout of toString() when that fits, else on one line. A document too
    // large even so (a file near the limit that the save has grown) is not
    // written: logs "couldn't save", leaves the file as it was and returns
    // false, as for any failure of the write. The line gives the reason:
    // couldn't save, "FILE": REASON.
    bool save(const std::string& path) const;
    bool save(const ofFilePlace& place, const std::string& name) const;
    std::string toString() const;
    void clear();

    // Writes the parameter (normally a group) into its element: the root when
    // the names match, else a child of the root; missing elements are
    // appended, elements no parameter owns are left in place.
    void serialize(const ofAbstractParameter& parameter);
    // Sets every parameter whose element is present through its notifying
    // setter, in the group's order; missing elements are skipped.
    void deserialize(ofAbstractParameter& parameter);

    struct Node;
    struct Tree;

private:
    Node* findParameterElement(const std::string& name) const;
    // The text save() writes; false when none fits within maxFileBytes.
    bool textForFile(std::string& text) const;

    std::unique_ptr<Tree> document;
};
