/*
 * Checks that parseStrictly refuses text which pugixml alone would accept although it is not
 * well-formed XML. The table's texts are first loaded with plain pugixml to prove that it takes
 * them, and then the strict result is compared by description and offset, with the document left
 * empty. The other tests cover texts that must pass, the messages of pugixml itself and the flag
 * that admits control characters as references.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/StrictXml.h"

using namespace platform;

namespace {

TEST(StrictXmlTest, WhatPugixmlAloneTakesIsRefused) {
    struct Case {
        const char* text;
        const char* fault;
        // Byte position of the fault, counted from 0: in <a/><b/> the second root starts at 4. A 0
        // here means that the position is not compared.
        ptrdiff_t offset;
    };
    const Case cases[] = {
        {"<a/><b/>", "not well-formed XML: junk after document element", 4},
        {"<a x='1' x='2'/>", "not well-formed XML: duplicate attribute", 9},
        {"<a>&nope;</a>", "not well-formed XML: undefined entity", 3},
        {"<a/>\ntext", "not well-formed XML: junk after document element", 5},
        {"<!DOCTYPE a SYSTEM 'a.dtd'><a>&nope;</a>", "not well-formed XML: undefined entity 'nope'", 0},
        {"<a>&#1;</a>", "not well-formed XML: reference to invalid character number", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pugi::xml_document loose;
        ASSERT_TRUE(loose.load_string(c.text));  // the faults this helper is for
        pugi::xml_document doc;
        const StrictXmlResult r = parseStrictly(doc, c.text);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.description, c.fault);
        if (c.offset) {
            EXPECT_EQ(r.offset, c.offset);
        }
        EXPECT_FALSE(doc.first_child()) << "a refused document is left empty";
    }
}

TEST(StrictXmlTest, WellFormedDocumentsReadAsPugixmlReadsThem) {
    // The root is named a in each text, which the check in the loop relies on.
    const char* const texts[] = {
        "<?xml version='1.0' encoding='utf-8'?>\n<a x='&lt;&amp;&#x41;&#66;'>日本語</a>\n<!-- after -->\n",
        "\xEF\xBB\xBF<a><![CDATA[<b>]]></a>",
        "<!DOCTYPE a [<!ENTITY e 'v'>]><a/>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        pugi::xml_document doc;
        const StrictXmlResult r = parseStrictly(doc, text);
        EXPECT_TRUE(r) << r.description;
        EXPECT_STREQ(doc.document_element().name(), "a");
    }
    pugi::xml_document doc;
    ASSERT_TRUE(parseStrictly(doc, "<a x='&lt;&amp;&#x41;&#66;'/>"));
    // The four references decode in order to <, &, hexadecimal 41 = A and decimal 66 = B.
    EXPECT_STREQ(doc.document_element().attribute("x").value(), "<&AB");
}

TEST(StrictXmlTest, PugixmlsOwnFaultsKeepItsDescription) {
    pugi::xml_document doc;
    const StrictXmlResult r = parseStrictly(doc, "");
    // pugixml itself fails on empty input, so its message arrives without the prefix that the
    // stricter checks put in front.
    EXPECT_EQ(r.description, "No document element found");
    EXPECT_FALSE(parseStrictly(doc, "<a><b></a>"));
}

// The preferences form keeps control characters as references; everything else stays strict.
TEST(StrictXmlTest, ControlCharacterReferencesAreTakenOnlyWhenAsked) {
    const std::string text = "<map><string name=\"c\">&#1;&#x1f;&#31;</string></map>";
    pugi::xml_document doc;
    EXPECT_FALSE(parseStrictly(doc, text));
    ASSERT_TRUE(parseStrictly(doc, text, pugi::parse_default, pugi::encoding_auto, StrictXml::ControlCharacterReferences));
    // &#x1f; and &#31; are the same character written in hexadecimal and decimal, hence 01, 1f,
    // 1f.
    EXPECT_EQ(std::string(doc.child("map").child("string").text().get()), "\x01\x1f\x1f");
    // Zero stays refused even with the flag; it would end the C string through which pugixml hands
    // out text.
    EXPECT_FALSE(parseStrictly(doc, "<map>&#0;</map>", pugi::parse_default, pugi::encoding_auto,
                               StrictXml::ControlCharacterReferences));
    EXPECT_FALSE(parseStrictly(doc, "<map/><map/>", pugi::parse_default, pugi::encoding_auto,
                               StrictXml::ControlCharacterReferences));
}

}  // namespace
