// The only file that includes the XML libraries: Poco XML over expat.
#include "ofXml.h"

#include <Poco/DOM/AutoPtr.h>
#include <Poco/DOM/DOMBuilder.h>
#include <Poco/DOM/DOMWriter.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/Text.h>
#include <Poco/SAX/SAXParser.h>
#include <Poco/SAX/WhitespaceFilter.h>
#include <Poco/TextEncoding.h>
#include <Poco/XML/NamePool.h>
#include <Poco/XML/XMLWriter.h>
#include <expat.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <unordered_set>

#include "ofFileUtils.h"
#include "ofLog.h"

using namespace Poco::XML;

namespace {

// Reads the text once with expat alone, before anything is built, to refuse
// what a settings file never holds: a DOCTYPE (so no entity can be declared,
// let alone expanded: expat reports a reference to an undeclared one as an
// error) and deep nesting (the tree's destruction and writing recurse once per
// level). It also counts the distinct element and attribute names, for the
// builder's name pool. A refusal stops the parser from inside its handler and is reported
// once the parser has returned: no exception may unwind through expat's
// callbacks, since newer expat builds free nothing of a parser that an
// exception left inside a callback (every refused file would cost its parser).
class RefusalCheck {
public:
    enum Refusal { none, doctype, tooDeep };

    // What refuses the text, or none when it may be built. A malformed text
    // passes: the builder then meets the same fault and reports it, having
    // met no name that this pass did not count.
    static Refusal check(const std::string& text, size_t& distinctNames) {
        RefusalCheck state;
        state.parser = XML_ParserCreate(nullptr);
        if (!state.parser) throw std::bad_alloc();
        XML_SetUserData(state.parser, &state);
        XML_SetStartDoctypeDeclHandler(state.parser, onDoctype);
        XML_SetElementHandler(state.parser, onStart, onEnd);
        // The builder reads every encoding the toolkit knows; so must this.
        XML_SetUnknownEncodingHandler(state.parser, onUnknownEncoding, nullptr);
        XML_Parse(state.parser, text.data(), int(text.size()), XML_TRUE);
        XML_ParserFree(state.parser);
        // Every name takes at least four bytes ("<a/>"): the bound when the
        // count could not be kept.
        distinctNames = state.namesCounted ? state.names.size() : text.size() / 4 + 1;
        return state.refusal;
    }

    static std::string message(Refusal refusal) {
        if (refusal == doctype) return "document type declarations are not accepted";
        return "elements nested deeper than " + std::to_string(ofXml::maxDepth);
    }

private:
    void refuse(Refusal why) {
        refusal = why;
        XML_StopParser(parser, XML_FALSE);
    }
    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<RefusalCheck*>(self)->refuse(doctype);
    }
    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        auto& state = *static_cast<RefusalCheck*>(self);
        if (++state.depth > ofXml::maxDepth) state.refuse(tooDeep);
        if (!state.namesCounted) return;
        try {
            state.names.insert(name);
            for (const XML_Char** a = attributes; *a; a += 2) state.names.insert(*a);
        } catch (...) {
            state.namesCounted = false;  // nothing may unwind through the parser
            state.names.clear();
        }
    }
    static void XMLCALL onEnd(void* self, const XML_Char*) { --static_cast<RefusalCheck*>(self)->depth; }
    static int XMLCALL convert(void* encoding, const char* bytes) {
        return static_cast<const Poco::TextEncoding*>(encoding)->convert(reinterpret_cast<const unsigned char*>(bytes));
    }
    static int XMLCALL onUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
        try {
            // The toolkit's registry holds its encodings for the whole run.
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

    XML_Parser parser = nullptr;
    int depth = 0;
    Refusal refusal = none;
    std::unordered_set<std::string> names;
    bool namesCounted = true;
};

// The builder's name pool for a text of that many distinct element and
// attribute names, with room for the names a save adds (the library's
// default of 509 names in all refuses a file of a few kilobytes). The pool is
// a hash table with open addressing, and its hash clusters names that differ
// in their last letters: four times the room keeps the probes short, and a
// prime size lets them reach every slot.
unsigned long namePoolSize(size_t distinctNames) {
    unsigned long size = (unsigned long)distinctNames * 4 + POCO_XML_NAMEPOOL_DEFAULT_SIZE;
    auto isPrime = [](unsigned long n) {
        for (unsigned long d = 2; d * d <= n; ++d)
            if (n % d == 0) return false;
        return true;
    };
    while (!isPrime(size)) ++size;
    return size;
}

// Collects at most limit bytes of text; a write beyond them fails, and so
// does every later one, so a document far too large costs little to try.
class BoundedText : public std::streambuf {
public:
    explicit BoundedText(size_t limit) : limit_(limit) {}
    std::string text;
    bool overflowed = false;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (overflowed || size_t(n) > limit_ - text.size()) {
            overflowed = true;
            return 0;
        }
        text.append(s, size_t(n));
        return n;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }

private:
    size_t limit_;
};

// The document as text: one element per line and tab-indented, or all on
// one line; with a final LF either way. False when it exceeds limit bytes.
bool writeDocument(Document& document, bool indented, size_t limit, std::string& text) {
    DOMWriter writer;
    writer.setOptions(indented ? XMLWriter::PRETTY_PRINT : 0);  // and no declaration
    writer.setNewLine(XMLWriter::NEWLINE_LF);
    writer.setIndent("\t");
    BoundedText buffer(limit);
    std::ostream out(&buffer);
    // The writer ends at the first write that fails, not after the whole tree.
    out.exceptions(std::ios::badbit);
    try {
        writer.writeNode(out, &document);
        if (!indented) out << '\n';
        out.flush();
    } catch (const std::ios::failure&) {
    }
    text.swap(buffer.text);
    return !buffer.overflowed;
}

// A group never named is written "group"; everything else by its escaped name.
std::string elementName(const ofAbstractParameter& p) {
    if (dynamic_cast<const ofParameterGroup*>(&p) && p.getName().empty()) return "group";
    return p.getEscapedName();
}

Element* appendElement(Document& doc, Node& parent, const std::string& name) {
    AutoPtr<Element> e = doc.createElement(name);
    parent.appendChild(e);
    return e;  // the parent holds it now
}

Element* childElement(Document& doc, Element& parent, const std::string& name) {
    Element* e = parent.getChildElement(name);
    return e ? e : appendElement(doc, parent, name);
}

void fill(Document& doc, Element& e, const ofAbstractParameter& p) {
    if (auto group = dynamic_cast<const ofParameterGroup*>(&p)) {
        for (size_t i = 0; i < group->size(); ++i) {
            const ofAbstractParameter& child = group->get(i);
            if (!child.isSerializable()) continue;
            fill(doc, *childElement(doc, e, elementName(child)), child);
        }
        return;
    }
    // Removed nodes go to the document's release pool: they are not released here.
    while (Node* old = e.firstChild()) e.removeChild(old);
    const std::string text = p.toString();
    if (!text.empty()) {
        AutoPtr<Text> t = doc.createTextNode(text);
        e.appendChild(t);
    }
}

void read(Element& e, ofAbstractParameter& p) {
    if (auto group = dynamic_cast<ofParameterGroup*>(&p)) {
        for (size_t i = 0; i < group->size(); ++i) {
            // Held for the call: the listeners that a set runs may drop other handles.
            std::shared_ptr<ofAbstractParameter> child = group->getShared(i);
            if (!child->isSerializable()) continue;
            if (Element* ce = e.getChildElement(elementName(*child))) read(*ce, *child);
        }
        return;
    }
    // Text that does not read as a number leaves the value alone and runs nothing.
    p.fromString(e.innerText());
}

}  // namespace

ofXml::ofXml() = default;

ofXml::~ofXml() { clear(); }

void ofXml::clear() {
    if (document) document->release();
    document = nullptr;
}

bool ofXml::load(const std::string& path) {
    clear();
    const std::string file = ofToDataPath(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        ofLogError("ofXml") << "couldn't load, \"" << path << "\" not found";
        return false;
    }
    // Refused before reading: the real files are a few hundred bytes.
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > maxFileBytes) {
        ofLogError("ofXml") << "parse error: file is larger than " << maxFileBytes << " bytes";
        return false;
    }
    std::string text;
    if (ec || !ofReadFile(file, text, maxFileBytes)) {
        ofLogError("ofXml") << "parse error: couldn't read \"" << path << "\"";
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
    try {
        size_t distinctNames = 0;
        if (const auto refusal = RefusalCheck::check(text, distinctNames)) {
            ofLogError("ofXml") << "parse error: " << RefusalCheck::message(refusal);
            return false;
        }
        SAXParser parser;
        parser.setFeature(XMLReader::FEATURE_NAMESPACES, false);
        parser.setFeature(XMLReader::FEATURE_NAMESPACE_PREFIXES, false);
        parser.setFeature(XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
        parser.setFeature(XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
        // Drops the indentation between elements, so a save rewrites the same layout.
        WhitespaceFilter filter(&parser);
        AutoPtr<NamePool> names = new NamePool(namePoolSize(distinctNames));
        DOMBuilder builder(filter, names);
        document = builder.parseMemoryNP(text.data(), text.size());
    } catch (const Poco::Exception& e) {
        ofLogError("ofXml") << "parse error: " << e.message();
        return false;
    } catch (const std::exception& e) {
        ofLogError("ofXml") << "parse error: " << e.what();
        return false;
    }
    return true;
}

std::string ofXml::toString() const {
    std::string text;
    if (document) writeDocument(*document, true, std::string().max_size(), text);
    return text;
}

bool ofXml::textForFile(std::string& text) const {
    if (!document) {
        text.clear();
        return true;
    }
    // Deep nesting multiplies the indentation: on one line the same elements
    // read back within the limit.
    return writeDocument(*document, true, maxFileBytes, text) || writeDocument(*document, false, maxFileBytes, text);
}

bool ofXml::save(const std::string& path) const {
    std::string text;
    if (!textForFile(text) || !ofWriteFile(ofToDataPath(path), text)) {
        ofLogError("ofXml") << "couldn't save, \"" << path << "\"";
        return false;
    }
    return true;
}

Element* ofXml::findParameterElement(const std::string& name) const {
    Element* root = document ? document->documentElement() : nullptr;
    if (!root) return nullptr;
    if (root->nodeName() == name) return root;
    return root->getChildElement(name);
}

void ofXml::serialize(const ofAbstractParameter& parameter) {
    if (!parameter.isSerializable()) return;
    if (!document) document = new Document;
    const std::string name = elementName(parameter);
    Element* e = findParameterElement(name);
    if (!e) {
        Element* root = document->documentElement();
        e = root ? appendElement(*document, *root, name) : appendElement(*document, *document, name);
    }
    fill(*document, *e, parameter);
}

void ofXml::deserialize(ofAbstractParameter& parameter) {
    if (!parameter.isSerializable()) return;
    if (Element* e = findParameterElement(elementName(parameter))) read(*e, parameter);
}
