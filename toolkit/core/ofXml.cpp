// The only file that includes the XML library: Poco XML over expat.
#include "ofXml.h"

#include <Poco/DOM/AutoPtr.h>
#include <Poco/DOM/DOMBuilder.h>
#include <Poco/DOM/DOMWriter.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/Text.h>
#include <Poco/SAX/SAXException.h>
#include <Poco/SAX/SAXParser.h>
#include <Poco/SAX/WhitespaceFilter.h>
#include <Poco/XML/XMLWriter.h>

#include <filesystem>
#include <sstream>

#include "ofFileUtils.h"
#include "ofLog.h"

using namespace Poco::XML;

namespace {

// Builds the document, refusing what a settings file never holds: a DOCTYPE
// (so no entity can be declared, let alone expanded: expat reports a
// reference to an undeclared one as an error) and deep nesting (the tree's
// destruction and writing recurse once per level).
class GuardedBuilder : public DOMBuilder {
public:
    explicit GuardedBuilder(XMLReader& reader) : DOMBuilder(reader) {}

protected:
    void startDTD(const XMLString&, const XMLString&, const XMLString&) override {
        throw SAXNotSupportedException("document type declarations are not accepted");
    }
    void startElement(const XMLString& uri, const XMLString& localName, const XMLString& qname,
                      const Attributes& attributes) override {
        if (++depth > ofXml::maxDepth)
            throw SAXNotSupportedException("elements nested deeper than " + std::to_string(ofXml::maxDepth));
        DOMBuilder::startElement(uri, localName, qname, attributes);
    }
    void endElement(const XMLString& uri, const XMLString& localName, const XMLString& qname) override {
        --depth;
        DOMBuilder::endElement(uri, localName, qname);
    }

private:
    int depth = 0;
};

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
        SAXParser parser;
        parser.setFeature(XMLReader::FEATURE_NAMESPACES, false);
        parser.setFeature(XMLReader::FEATURE_NAMESPACE_PREFIXES, false);
        parser.setFeature(XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
        parser.setFeature(XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
        // Drops the indentation between elements, so a save rewrites the same layout.
        WhitespaceFilter filter(&parser);
        GuardedBuilder builder(filter);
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
    if (!document) return "";
    DOMWriter writer;
    writer.setOptions(XMLWriter::PRETTY_PRINT);  // and no declaration
    writer.setNewLine(XMLWriter::NEWLINE_LF);
    writer.setIndent("\t");
    std::ostringstream out;
    writer.writeNode(out, document);
    return out.str();
}

bool ofXml::save(const std::string& path) const {
    if (!ofWriteFile(ofToDataPath(path), toString())) {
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
