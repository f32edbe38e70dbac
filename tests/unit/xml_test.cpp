// ofXml: the layout it writes, where it puts and finds a group's elements,
// and the documents it refuses.
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "ofXml.h"
#include "test_support.h"

namespace {

class XmlTest : public ::testing::Test {
protected:
    LogCapture logged;
};

// The "Image" panel's group, as far as these tests need it.
struct ImageGroup {
    ImageGroup(float c, int b) : contrast("Contrast", c), brightness("Brightness", b) {
        group.setName("Image");
        group.add(contrast);
        group.add(brightness);
    }
    ofParameter<float> contrast;
    ofParameter<int> brightness;
    ofParameterGroup group;
};

}  // namespace

TEST_F(XmlTest, WritesOneElementPerLineWithTabsAndLf) {
    ofParameter<int> width("Width", 128);
    ofParameter<float> contrast("Contrast", 1.2345678f);
    ofParameter<bool> on("(1)Bayer", true), off("x", false), button("Open File...", true);
    ofParameter<int> unnamed("", -3);
    button.setSerializable(false);
    ofParameterGroup inner, empty, panel;
    inner.setName("Dithering Method");
    inner.add(on);
    inner.add(off);
    panel.setName("Crop image");
    panel.add(button);
    panel.add(width);
    panel.add(inner);
    panel.add(contrast);
    panel.add(unnamed);
    panel.add(empty);

    ofXml xml;
    xml.serialize(panel);
    EXPECT_EQ(xml.toString(),
              "<Crop_image>\n"
              "\t<Width>128</Width>\n"
              "\t<Dithering_Method>\n"
              "\t\t<_1_Bayer>1</_1_Bayer>\n"
              "\t\t<x>0</x>\n"
              "\t</Dithering_Method>\n"
              "\t<Contrast>1.23457</Contrast>\n"
              "\t<UnknownName>-3</UnknownName>\n"
              "\t<group/>\n"
              "</Crop_image>\n");

    ofXml single;
    ofParameterGroup copyAs;
    copyAs.setName("Copy as...");
    single.serialize(copyAs);
    EXPECT_EQ(single.toString(), "<Copy_as___/>\n");
}

TEST_F(XmlTest, FloatsInSixSignificantDigits) {
    const std::pair<float, const char*> cases[] = {
        {1.0f, "1"},         {0.125f, "0.125"},      {1.2345678f, "1.23457"}, {100000.0f, "100000"},
        {1e6f, "1e+06"},     {0.0001f, "0.0001"},    {0.00001f, "1e-05"},    {-2.5f, "-2.5"},
    };
    for (const auto& [value, text] : cases) {
        ofParameter<float> p("v", value);
        ofParameterGroup g;
        g.setName("g");
        g.add(p);
        ofXml xml;
        xml.serialize(g);
        EXPECT_EQ(xml.toString(), std::string("<g>\n\t<v>") + text + "</v>\n</g>\n") << value;
    }
}

TEST_F(XmlTest, KeepsForeignElementsInPlaceAndFindsTheGroupUnderAnotherRoot) {
    ImageGroup panel(1.0f, 0);
    ofParameterGroup& image = panel.group;

    struct Case {
        const char* file;
        const char* saved;
    } cases[] = {
        {"<Image><X>keep</X><Contrast>5<b/></Contrast><Y a=\"1\"/></Image>",
         "<Image>\n\t<X>keep</X>\n\t<Contrast>1</Contrast>\n\t<Y a=\"1\"/>\n\t<Brightness>0</Brightness>\n</Image>\n"},
        {"<Other>\n\t<Image>\n\t\t<Brightness>3</Brightness>\n\t</Image>\n</Other>\n",
         "<Other>\n\t<Image>\n\t\t<Brightness>0</Brightness>\n\t\t<Contrast>1</Contrast>\n\t</Image>\n</Other>\n"},
        {"<Other><Z/></Other>",
         "<Other>\n\t<Z/>\n\t<Image>\n\t\t<Contrast>1</Contrast>\n\t\t<Brightness>0</Brightness>\n\t</Image>\n</Other>\n"},
    };
    for (const Case& c : cases) {
        ofXml xml;
        ASSERT_TRUE(xml.loadFromBuffer(c.file));
        xml.serialize(image);
        EXPECT_EQ(xml.toString(), c.saved) << c.file;
        // What was written reads back as the same document.
        ofXml again;
        ASSERT_TRUE(again.loadFromBuffer(xml.toString()));
        EXPECT_EQ(again.toString(), c.saved);
    }

    // Reading finds the group as a child of another root, too.
    ofXml xml;
    ASSERT_TRUE(xml.loadFromBuffer("<Other><Image><Brightness>-7</Brightness></Image></Other>"));
    xml.deserialize(image);
    EXPECT_EQ(panel.brightness.get(), -7);
    EXPECT_EQ(panel.contrast.get(), 1.0f);
}

TEST_F(XmlTest, SkipsParametersThatAreNotSaved) {
    ofParameter<bool> button("Open File...", false);
    button.setSerializable(false);
    ofParameterGroup g;
    g.setName("Image");
    g.add(button);
    ofXml xml;
    ASSERT_TRUE(xml.loadFromBuffer("<Image><Open_File___>1</Open_File___></Image>"));
    xml.deserialize(g);
    EXPECT_FALSE(button.get());
}

TEST_F(XmlTest, RefusesBrokenAndHostileDocuments) {
    const std::string laughs = billionLaughs();
    const std::string noDtd = "parse error: document type declarations are not accepted";
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // how the line starts
    } cases[] = {
        {"empty", "", "parse error:"},
        {"unclosed", "<Image>", "parse error:"},
        {"mismatch", "<Image><Contrast>1</Image>", "parse error:"},
        {"two roots", "<a/><b/>", "parse error:"},
        {"undeclared entity", "<Image><Contrast>&one;</Contrast></Image>", "parse error:"},
        {"billion laughs", laughs, noDtd},
        {"external entity",
         "<!DOCTYPE Image [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Image>&e;</Image>", noDtd},
        {"parameter entity", "<!DOCTYPE Image [<!ENTITY % p \"x\"> %p;]><Image/>", noDtd},
        {"bare doctype", "<!DOCTYPE Image><Image/>", noDtd},
        {"doctype in windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><!DOCTYPE Image><Image/>", noDtd},
        {"too deep", repeat("<a>", 257) + repeat("</a>", 257),
         "parse error: elements nested deeper than 256"},
        {"too large", "<Image>" + std::string(ofXml::maxFileBytes, ' ') + "</Image>",
         "parse error: file is larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        logged.clear();
        ofXml xml;
        EXPECT_FALSE(xml.loadFromBuffer(c.text)) << c.name;
        EXPECT_EQ(xml.toString(), "") << c.name;
        ASSERT_EQ(logged.lines.size(), 1u) << c.name;
        // The parser's own message follows the prefix.
        EXPECT_EQ(logged.lines[0].rfind("ofXml: " + c.message, 0), 0u) << c.name << ": " << logged.lines[0];
        EXPECT_GT(logged.lines[0].size(), std::string("ofXml: parse error: ").size()) << c.name;
    }
}

TEST_F(XmlTest, AcceptsWhatASettingsFileMayHold) {
    const std::string cases[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Image><Contrast>2</Contrast></Image>",
        "<!-- saved by hand --><Image><Contrast>&#50;</Contrast><N>&lt;&amp;&gt;&quot;&apos;</N></Image>",
        "<Image>\r\n\t<Contrast>2</Contrast>\r\n</Image>\r\n",
        repeat("<a>", 254) + "<Image><Contrast>2</Contrast></Image>" + repeat("</a>", 254),
    };
    for (const std::string& text : cases) {
        ofParameter<float> contrast("Contrast", 1.0f);
        ofParameterGroup image;
        image.setName("Image");
        image.add(contrast);
        ofXml xml;
        ASSERT_TRUE(xml.loadFromBuffer(text)) << text.substr(0, 80);
        xml.deserialize(image);
        // Contrast 256 deep is accepted, but that Image is neither the root nor its child.
        EXPECT_EQ(contrast.get(), text[1] == 'a' ? 1.0f : 2.0f) << text.substr(0, 80);
    }
    EXPECT_TRUE(logged.lines.empty());
}

// What a load accepts, a save writes back in a form a load accepts, with the
// same text: two saves of the panel, each of the file the one before wrote,
// write the same file, and every element keeps its text and attributes.
TEST_F(XmlTest, SavesWriteBackWhatTheyLoadedWithTheSameText) {
    // 3,000 attributes in the reverse order of their names: written in that order.
    std::string many, sorted;
    for (int i = 2999; i >= 0; --i) many += " a" + std::to_string(10000 + i) + "=\"" + std::to_string(i) + "\"";
    for (int i = 0; i < 3000; ++i) sorted += " a" + std::to_string(10000 + i) + "=\"" + std::to_string(i) + "\"";
    const std::string panel = "\t<Contrast>1.5</Contrast>\n\t<Brightness>7</Brightness>\n</Image>\n";
    const struct Case {
        const char* name;
        std::string file;
        std::string saved;  // the Note element's line in what the saves write
    } cases[] = {
        {"CDATA holding ]]>, split", "<Image><Note><![CDATA[a]]]]><![CDATA[>b]]></Note></Image>",
         "\t<Note><![CDATA[a]]]]><![CDATA[>b]]></Note>\n"},
        {"CDATA sections one after the other",
         "<Image><Note><![CDATA[x]]]]>\n<![CDATA[>]]><![CDATA[]]]]></Note></Image>",
         "\t<Note><![CDATA[x]]]]><![CDATA[>]]]]></Note>\n"},
        {"a CR, a tab and markup in text", "<Image><Note>&#13;x&#9;&lt;&amp;&gt;\"'</Note></Image>",
         "\t<Note>&#xD;x\t&lt;&amp;&gt;&quot;'</Note>\n"},
        {"line breaks and tabs in attributes", "<Image><Note a=\"&#9;&#10;&#13;x\ty\" b='\"&lt;'/></Image>",
         "\t<Note a=\"&#x9;&#xA;&#xD;x y\" b=\"&quot;&lt;\"/>\n"},
        {"text around elements", "<Image><Note>x<b/>y</Note></Image>", "\t<Note>x<b/>y</Note>\n"},
        {"comments and instructions", "<Image><Note><!-- n --><?p d?>1</Note></Image>",
         "\t<Note>\n\t\t<!-- n -->\n\t\t<?p d?>1</Note>\n"},
        {"3,000 attributes", "<Image><Note" + many + "/></Image>", "\t<Note" + sorted + "/>\n"},
    };
    ImageGroup image(1.5f, 7);
    TempDataFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.writeText("s.xml", c.file);
        std::string first;
        for (int save = 0; save < 2; ++save) {
            ofXml xml;
            ASSERT_TRUE(xml.load("s.xml"));
            xml.serialize(image.group);
            ASSERT_TRUE(xml.save("s.xml"));
            if (save == 0) first = dir.readText("s.xml");
        }
        EXPECT_EQ(first, "<Image>\n" + c.saved + panel);
        EXPECT_TRUE(dir.readText("s.xml") == first);
    }
    EXPECT_TRUE(logged.lines.empty());
}

// A refusal stops the parser from inside its handler and unwinds nothing
// through it, so the parser is freed like any other: loads refused again and
// again leave the heap as it was (the sanitizer run's leak check sees any
// block left behind; the heap's size shows it in the ordinary run).
TEST_F(XmlTest, RefusedLoadsLeaveNothingBehind) {
    const std::string hostile[] = {
        "<!DOCTYPE Image><Image/>",
        billionLaughs(),
        "<!DOCTYPE Image [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Image>&e;</Image>",
        "<!DOCTYPE Image [<!ENTITY % p \"x\"> %p;]><Image/>",
        repeat("<a>", 257) + repeat("</a>", 257),
    };
    const auto heapInUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    for (const std::string& text : hostile) {
        const size_t before = heapInUse();
        int refusals = 0;
        for (int i = 0; i < 10000; ++i) {
            ofXml xml;
            refusals += !xml.loadFromBuffer(text) && logged.errors.size() == 1;
            logged.clear();
        }
        EXPECT_EQ(refusals, 10000) << text.substr(0, 40);
        EXPECT_LT(heapInUse(), before + (size_t(1) << 20)) << text.substr(0, 40);
    }
}

// Files of exactly the size a load accepts: a save writes each back within
// that size (on one line when the indentation would not fit) and the next
// load finds the same elements; one that the save would grow past the limit
// is not written at all, and loads as before. Each holds far more distinct
// names than the XML library's default pool of 509.
TEST_F(XmlTest, TheLargestAcceptedFilesSurviveASave) {
    // head, as many units as fit, a padding element, tail: maxFileBytes in all.
    const auto exactly = [](const std::string& head, const std::string& unit, const std::string& tail) {
        const size_t room = ofXml::maxFileBytes - head.size() - tail.size() - std::string("<p></p>").size();
        return head + repeat(unit, int(room / unit.size())) + "<p>" + std::string(room % unit.size(), 'x') + "</p>" +
               tail;
    };
    // Names a, b, ..., z, ba, bb, ...: every unit a name of its own.
    int next = 0;
    const auto name = [&next] {
        std::string n;
        for (int i = next++; i > 0 || n.empty(); i /= 26) n.insert(n.begin(), char('a' + i % 26));
        return n;
    };
    std::string distinct = "<Image><Contrast>1.5</Contrast><Brightness>7</Brightness>";
    while (distinct.size() < ofXml::maxFileBytes - 64) distinct += "<" + name() + "/>";
    distinct = exactly(distinct, " ", "</Image>");
    const std::string chain = repeat("<a>", ofXml::maxDepth - 1) + repeat("</a>", ofXml::maxDepth - 1);

    const struct Case {
        const char* name;
        std::string file;
        bool saved;
    } cases[] = {
        {"indented, without the panel's elements", exactly("<Image>\n", "\t<a>\n\t\t<b>1</b>\n\t</a>\n", "\n</Image>\n"),
         true},
        {"nested 256 deep", exactly("<Image><Contrast>1.5</Contrast><Brightness>7</Brightness>", chain, "</Image>"), true},
        {"distinct names", distinct, true},
        {"on one line, without the panel's elements", exactly("<Image>", "<a><b>1</b></a>", "</Image>"), false},
    };
    ImageGroup image(1.5f, 7);
    TempDataFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.file.size(), ofXml::maxFileBytes);
        dir.writeText("s.xml", c.file);
        ofXml xml;
        ASSERT_TRUE(xml.load("s.xml"));
        xml.serialize(image.group);
        logged.clear();
        EXPECT_EQ(xml.save("s.xml"), c.saved);
        const std::string written = dir.readText("s.xml");
        EXPECT_LE(written.size(), ofXml::maxFileBytes);
        ofXml again;
        ASSERT_TRUE(again.load("s.xml"));
        if (c.saved) {
            EXPECT_TRUE(logged.lines.empty());
            // The same elements: what was read back is written back the same.
            ASSERT_TRUE(again.save("again.xml"));
            EXPECT_TRUE(dir.readText("again.xml") == written);
        } else {
            EXPECT_EQ(logged.lines, std::vector<std::string>{"ofXml: couldn't save, \"s.xml\": File too large"});
            EXPECT_TRUE(written == c.file);
        }
    }
}
