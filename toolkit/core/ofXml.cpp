// The only file that includes the XML parser: expat, building a tree of our
// own. Encodings beyond expat's four come from the Poco Foundation registry.
#include "ofXml.h"

#include <Poco/TextEncoding.h>
#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "ofFileUtils.h"
#include "ofLog.h"

// One node of a document: the document itself (its children are what the
// file holds at the top, the root element among them), an element, text, a
// CDATA section, a comment or a processing instruction. Children are a
// list, and every node lives in its document's blocks (below), so that a
// tree of a quarter of a million elements costs a few thousand allocations,
// and freeing it recurses nowhere.
struct ofXml::Node {
    enum Kind { document, element, text, cdata, comment, instruction };
    Kind kind = document;
    // The element's name; the text of text, a CDATA section or a comment;
    // an instruction's target, then a space and its data when it has any.
    std::string data;
    std::vector<std::pair<std::string, std::string>> attributes;  // as the file gave them
    Node* first = nullptr;  // children
    Node* last = nullptr;
    Node* next = nullptr;  // the next sibling

    void append(Node* child) {
        (last ? last->next : first) = child;
        last = child;
    }
};

// The document node and the blocks that hold every node of the document.
struct ofXml::Tree {
    Node* make(Node::Kind kind, std::string text = std::string()) {
        if (used == blockSize) {
            blocks.push_back(std::make_unique<Node[]>(blockSize));
            used = 0;
        }
        Node* n = &blocks.back()[used++];
        n->kind = kind;
        n->data = std::move(text);
        return n;
    }
    static constexpr size_t blockSize = 256;
    Node root;
    std::vector<std::unique_ptr<Node[]>> blocks;
    size_t used = blockSize;
};

using Node = ofXml::Node;
using Tree = ofXml::Tree;

namespace {

// What the toolkit's messages call expat's errors, by expat's error code.
const char* errorText(XML_Error code) {
    static const char* const texts[] = {
        "",
        "No memory",
        "Syntax error",
        "No element found",
        "Invalid token",
        "Unclosed token",
        "Partial character",
        "Tag mismatch",
        "Duplicate attribute",
        "Junk after document element",
        "Illegal parameter entity reference",
        "Undefined entity",
        "Recursive entity reference",
        "Asynchronous entity",
        "Reference to invalid character number",
        "Reference to binary entity",
        "Reference to external entity in attribute",
        "XML processing instruction not at start of external entity",
        "Unknown encoding",
        "Encoding specified in XML declaration is incorrect",
        "Unclosed CDATA section",
        "Error in processing external entity reference",
        "Document is not standalone",
        "Unexpected parser state - please send a bug report",
        "Entity declared in parameter entity",
        "Requested feature requires XML_DTD support in Expat",
        "Cannot change setting once parsing has begun",
        "Unbound prefix",
        "Must not undeclare prefix",
        "Incomplete markup in parameter entity",
        "XML declaration not well-formed",
        "Text declaration not well-formed",
        "Illegal character(s) in public identifier",
        "Parser suspended",
        "Parser not suspended",
        "Parsing aborted",
        "Parsing finished",
        "Cannot suspend in external parameter entity",
    };
    const size_t i = size_t(code);
    return i < sizeof texts / sizeof *texts ? texts[i] : XML_ErrorString(code);
}

bool isBlank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Builds the tree from expat's callbacks in one pass. What a settings file
// never holds is refused from inside a handler, by stopping the parser, and
// reported once the parser has returned: a DOCTYPE (so no entity can be
// declared, let alone expanded: expat reports a reference to an undeclared
// one as an error) and nesting deeper than maxDepth (writing and reading
// the tree recurse once per level). No exception may unwind through
// expat's callbacks, since newer expat builds free nothing of a parser that
// an exception left inside a callback: a failed allocation stops the parser
// the same way.
//
// Character data between two pieces of markup is kept when it holds more
// than white space, and dropped when it is only the indentation between
// elements, so that a save writes the same layout again. CDATA sections are
// kept whole, and two with only white space between them become one, as
// their text reads as one.
class Builder {
public:
    enum Refusal { none, doctype, tooDeep, noMemory };

    explicit Builder(Tree& tree) : tree(tree) { open.push_back(&tree.root); }

    // Empty on success, else the message of the refusal or the parse error.
    std::string parse(const std::string& text) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        if (!parser) return errorText(XML_ERROR_NO_MEMORY);
        this->parser = parser;
        XML_SetUserData(parser, this);
        XML_SetStartDoctypeDeclHandler(parser, onDoctype);
        XML_SetElementHandler(parser, onStart, onEnd);
        XML_SetCharacterDataHandler(parser, onText);
        XML_SetCdataSectionHandler(parser, onCdataStart, onCdataEnd);
        XML_SetCommentHandler(parser, onComment);
        XML_SetProcessingInstructionHandler(parser, onInstruction);
        XML_SetUnknownEncodingHandler(parser, onUnknownEncoding, nullptr);
        // One call over the whole text: expat rescans a token that a chunk
        // boundary splits, which costs a long start tag time in the square of its length.
        const bool parsed = XML_Parse(parser, text.data(), int(text.size()), XML_TRUE) == XML_STATUS_OK;
        std::string message;
        if (refusal == doctype)
            message = "document type declarations are not accepted";
        else if (refusal == tooDeep)
            message = "elements nested deeper than " + std::to_string(ofXml::maxDepth);
        else if (refusal == noMemory)
            message = errorText(XML_ERROR_NO_MEMORY);
        else if (!parsed)
            message = std::string(errorText(XML_GetErrorCode(parser))) + " in line " +
                      std::to_string(XML_GetCurrentLineNumber(parser)) + " column " +
                      std::to_string(XML_GetCurrentColumnNumber(parser));
        XML_ParserFree(parser);
        return message;
    }

private:
    void refuse(Refusal why) {
        if (refusal == none) refusal = why;
        XML_StopParser(parser, XML_FALSE);
    }
    // Runs a step of the build, stopping the parser should it run out of memory.
    template <class F> static void guarded(void* self, F step) {
        auto& b = *static_cast<Builder*>(self);
        if (b.refusal != none) return;
        try {
            step(b);
        } catch (...) {
            b.refuse(noMemory);
        }
    }
    Node& append(Node::Kind kind, std::string text) {
        Node* n = tree.make(kind, std::move(text));
        open.back()->append(n);
        return *n;
    }
    // Ends the run of character data before a piece of markup.
    void endText() {
        if (!pending.empty() && !isBlank(pending)) append(Node::text, std::move(pending));
        pending.clear();
    }

    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<Builder*>(self)->refuse(doctype);
    }
    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        guarded(self, [&](Builder& b) {
            if (int(b.open.size()) > ofXml::maxDepth) return b.refuse(tooDeep);
            b.endText();
            Node& e = b.append(Node::element, name);
            size_t count = 0;
            while (attributes[2 * count]) ++count;
            e.attributes.reserve(count);
            for (size_t i = 0; i < count; ++i) e.attributes.emplace_back(attributes[2 * i], attributes[2 * i + 1]);
            b.open.push_back(&e);
        });
    }
    static void XMLCALL onEnd(void* self, const XML_Char*) {
        guarded(self, [](Builder& b) {
            b.endText();
            b.open.pop_back();
        });
    }
    static void XMLCALL onText(void* self, const XML_Char* s, int length) {
        guarded(self, [&](Builder& b) {
            if (!b.inCdata) return (void)b.pending.append(s, size_t(length));
            if (!b.section) {
                // Joins the section before when only white space came between.
                Node& parent = *b.open.back();
                const bool joins = parent.last && parent.last->kind == Node::cdata;
                b.section = joins ? parent.last : &b.append(Node::cdata, std::string());
            }
            b.section->data.append(s, size_t(length));
        });
    }
    static void XMLCALL onCdataStart(void* self) {
        guarded(self, [](Builder& b) {
            b.endText();
            b.inCdata = true;
            b.section = nullptr;  // an empty section adds nothing
        });
    }
    static void XMLCALL onCdataEnd(void* self) { static_cast<Builder*>(self)->inCdata = false; }
    static void XMLCALL onComment(void* self, const XML_Char* data) {
        guarded(self, [&](Builder& b) {
            b.endText();
            b.append(Node::comment, data);
        });
    }
    static void XMLCALL onInstruction(void* self, const XML_Char* target, const XML_Char* data) {
        guarded(self, [&](Builder& b) {
            b.endText();
            b.append(Node::instruction, *data ? std::string(target) + " " + data : std::string(target));
        });
    }
    static int XMLCALL convert(void* encoding, const char* bytes) {
        return static_cast<const Poco::TextEncoding*>(encoding)->convert(reinterpret_cast<const unsigned char*>(bytes));
    }
    static int XMLCALL onUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
        try {
            // The registry holds its encodings for the whole run.
            Poco::TextEncoding::Ptr encoding = Poco::TextEncoding::find(name);
            if (encoding.isNull()) return XML_STATUS_ERROR;
            std::copy(encoding->characterMap(), encoding->characterMap() + 256, info->map);
            info->data = encoding.get();
            info->convert = convert;
            info->release = nullptr;
            return XML_STATUS_OK;
        } catch (...) {
            return XML_STATUS_ERROR;  // nothing may unwind through the parser
        }
    }

    Tree& tree;
    XML_Parser parser = nullptr;
    std::vector<Node*> open;  // the document, then each element not yet ended
    std::string pending;      // the character data since the last piece of markup
    bool inCdata = false;
    Node* section = nullptr;  // the node that the current CDATA section goes to
    Refusal refusal = none;
};

// Writes a document as text, each node in one pass: one element per line and
// tab-indented, or all on one line; with a final LF either way. Elements
// inside text stay inside it (a line break there would change the text), so
// only an element, a comment or an instruction that follows the start tag,
// an element or a comment begins a line; the end tag does so too, unless
// text or a CDATA section came last. Attributes are written in the order of
// their names. Stops once the text exceeds limit bytes.
class Writer {
public:
    Writer(bool indented, size_t limit) : indented(indented), limit(limit) {}
    std::string text;

    bool write(const Node& doc) {
        for (const Node* child = doc.first; child; child = child->next) {
            if (child != doc.first && indented) text += '\n';
            if (!node(*child, 0)) return false;
        }
        text += '\n';
        return text.size() <= limit;
    }

private:
    void newLine(int depth) {
        if (!indented) return;
        text += '\n';
        text.append(size_t(depth), '\t');
    }
    void escaped(const std::string& s, bool attribute) {
        for (char c : s) {
            switch (c) {
            case '<': text += "&lt;"; break;
            case '>': text += "&gt;"; break;
            case '&': text += "&amp;"; break;
            case '"': text += "&quot;"; break;
            // A load reads a CR as a line break, and in an attribute
            // every line break and tab as a space: these keep them.
            case '\r': text += "&#xD;"; break;
            case '\n': text += attribute ? "&#xA;" : "\n"; break;
            case '\t': text += attribute ? "&#x9;" : "\t"; break;
            default: text += c;
            }
        }
    }
    // A section cannot hold "]]>": it is split between the "]]" and the ">".
    void cdata(const std::string& s) {
        text += "<![CDATA[";
        size_t from = 0;
        for (size_t at; (at = s.find("]]>", from)) != std::string::npos; from = at + 2) {
            text.append(s, from, at + 2 - from);
            text += "]]><![CDATA[";
        }
        text.append(s, from, std::string::npos);
        text += "]]>";
    }
    bool node(const Node& n, int depth) {
        if (text.size() > limit) return false;
        switch (n.kind) {
        case Node::text: escaped(n.data, false); break;
        case Node::cdata: cdata(n.data); break;
        case Node::comment: text += "<!--" + n.data + "-->"; break;
        case Node::instruction: text += "<?" + n.data + "?>"; break;
        case Node::document: break;
        case Node::element: return element(n, depth);
        }
        return true;
    }
    bool element(const Node& e, int depth) {
        text += '<';
        text += e.data;
        std::vector<const std::pair<std::string, std::string>*> sorted;
        sorted.reserve(e.attributes.size());
        for (const auto& a : e.attributes) sorted.push_back(&a);
        std::sort(sorted.begin(), sorted.end(), [](auto a, auto b) { return a->first < b->first; });
        for (const auto* a : sorted) {
            text += ' ';
            text += a->first;
            text += "=\"";
            escaped(a->second, true);
            text += '"';
            if (text.size() > limit) return false;
        }
        if (!e.first) {
            text += "/>";
            return true;
        }
        text += '>';
        bool afterText = false;
        for (const Node* child = e.first; child; child = child->next) {
            const Node::Kind k = child->kind;
            if (k == Node::text || k == Node::cdata) {
                afterText = true;
            } else {
                if (!afterText) newLine(depth + 1);
                // An instruction leaves the line as it was.
                if (k != Node::instruction) afterText = false;
            }
            if (!node(*child, depth + 1)) return false;
        }
        if (!afterText) newLine(depth);
        text += "</";
        text += e.data;
        text += '>';
        return true;
    }

    const bool indented;
    const size_t limit;
};

// A group never named is written "group"; everything else by its escaped name.
std::string elementName(const ofAbstractParameter& p) {
    if (dynamic_cast<const ofParameterGroup*>(&p) && p.getName().empty()) return "group";
    return p.getEscapedName();
}

Node* firstChildElement(const Node& parent, const std::string& name) {
    for (Node* c = parent.first; c; c = c->next)
        if (c->kind == Node::element && c->data == name) return c;
    return nullptr;
}

Node* appendElement(Tree& tree, Node& parent, const std::string& name) {
    Node* e = tree.make(Node::element, name);
    parent.append(e);
    return e;
}

Node* childElement(Tree& tree, Node& parent, const std::string& name) {
    Node* e = firstChildElement(parent, name);
    return e ? e : appendElement(tree, parent, name);
}

Node* rootElement(const Node& doc) {
    for (Node* c = doc.first; c; c = c->next)
        if (c->kind == Node::element) return c;
    return nullptr;
}

// The text of an element and of the elements inside it, in order.
void innerText(const Node& n, std::string& out) {
    for (const Node* c = n.first; c; c = c->next) {
        if (c->kind == Node::text || c->kind == Node::cdata) out += c->data;
        if (c->kind == Node::element) innerText(*c, out);
    }
}

void fill(Tree& tree, Node& e, const ofAbstractParameter& p) {
    if (auto group = dynamic_cast<const ofParameterGroup*>(&p)) {
        for (size_t i = 0; i < group->size(); ++i) {
            const ofAbstractParameter& child = group->get(i);
            if (!child.isSerializable()) continue;
            fill(tree, *childElement(tree, e, elementName(child)), child);
        }
        return;
    }
    // The nodes taken out stay in the document's blocks until it goes.
    e.first = e.last = nullptr;
    std::string text = p.toString();
    if (!text.empty()) e.append(tree.make(Node::text, std::move(text)));
}

void read(const Node& e, ofAbstractParameter& p) {
    if (auto group = dynamic_cast<ofParameterGroup*>(&p)) {
        for (size_t i = 0; i < group->size(); ++i) {
            // Held for the call: the listeners that a set runs may drop other handles.
            std::shared_ptr<ofAbstractParameter> child = group->getShared(i);
            if (!child->isSerializable()) continue;
            if (const Node* ce = firstChildElement(e, elementName(*child))) read(*ce, *child);
        }
        return;
    }
    // Text that does not read as a number leaves the value alone and runs nothing.
    std::string text;
    innerText(e, text);
    p.fromString(text);
}

}  // namespace

ofXml::ofXml() = default;

ofXml::~ofXml() = default;

void ofXml::clear() { document.reset(); }

bool ofXml::load(const std::string& path) { return load(ofFilePlace(ofToDataPath(path)), path); }

bool ofXml::load(const ofFilePlace& place, const std::string& name) {
    clear();
    std::string text;
    const int error = place.read(text, maxFileBytes);
    if (error == EFBIG) {
        // Refused before reading: the real files are a few hundred bytes.
        ofLogError("ofXml") << "parse error: file is larger than " << maxFileBytes << " bytes";
        return false;
    }
    if (error == ENOENT || error == ENOTDIR || error == ELOOP || error == EISDIR || error == ENOTSUP) {
        ofLogError("ofXml") << "couldn't load, \"" << name << "\" not found";
        return false;
    }
    if (error) {
        ofLogError("ofXml") << "parse error: couldn't read \"" << name << "\"";
        return false;
    }
    return loadFromBuffer(text);
}

bool ofXml::loadFromBuffer(const std::string& text) {
    clear();
    if (text.size() > maxFileBytes) {
        ofLogError("ofXml") << "parse error: file is larger than " << maxFileBytes << " bytes";
        return false;
    }
    std::string message;
    try {
        auto doc = std::make_unique<Tree>();
        message = Builder(*doc).parse(text);
        if (message.empty()) document = std::move(doc);
    } catch (const std::exception&) {
        message = errorText(XML_ERROR_NO_MEMORY);
    }
    if (message.empty()) return true;
    ofLogError("ofXml") << "parse error: " << message;
    return false;
}

std::string ofXml::toString() const {
    if (!document) return "";
    Writer writer(true, std::string().max_size());
    writer.write(document->root);
    return writer.text;
}

bool ofXml::textForFile(std::string& text) const {
    text.clear();
    if (!document) return true;
    // Deep nesting multiplies the indentation: on one line the same elements
    // read back within the limit.
    for (bool indented : {true, false}) {
        Writer writer(indented, maxFileBytes);
        if (writer.write(document->root)) {
            text.swap(writer.text);
            return true;
        }
    }
    return false;
}

bool ofXml::save(const std::string& path) const { return save(ofFilePlace(ofToDataPath(path)), path); }

bool ofXml::save(const ofFilePlace& place, const std::string& name) const {
    std::string text;
    const int error = textForFile(text) ? place.replace(text) : EFBIG;
    if (error) {
        ofLogError("ofXml") << "couldn't save, \"" << name << "\": " << std::strerror(error);
        return false;
    }
    return true;
}

Node* ofXml::findParameterElement(const std::string& name) const {
    Node* root = document ? rootElement(document->root) : nullptr;
    if (!root) return nullptr;
    if (root->data == name) return root;
    return firstChildElement(*root, name);
}

void ofXml::serialize(const ofAbstractParameter& parameter) {
    if (!parameter.isSerializable()) return;
    if (!document) document = std::make_unique<Tree>();
    const std::string name = elementName(parameter);
    Node* e = findParameterElement(name);
    if (!e) {
        Node* root = rootElement(document->root);
        e = appendElement(*document, root ? *root : document->root, name);
    }
    fill(*document, *e, parameter);
}

void ofXml::deserialize(ofAbstractParameter& parameter) {
    if (!parameter.isSerializable()) return;
    if (Node* e = findParameterElement(elementName(parameter))) read(*e, parameter);
}
