/*
 * Tests an XML reader first by itself and then against expat. The first tests fix the shape of the
 * tree, the byte offsets and the wording of faults; after them Oracle hands the same bytes to both
 * readers and fails the test when they disagree, except where this reader says that something "is
 * not taken". The texts come from a hand-made table, from changes of one byte to its entries, from
 * the fuzz corpora and from sweeps over Unicode. A test keeps one Oracle for all its texts, which
 * reuses a single expat parser and adds up the counts.
 */
#include <gtest/gtest.h>

#include <expat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/XmlTree.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Encodes one code point in one to four bytes, chosen by its size: U+65E5 becomes E6 97 A5.
// Surrogates and values above U+10FFFF are not refused here, so the callers have to skip them.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        // Five bits go into the lead byte and six into the one that follows: U+00E9 becomes C3 A9.
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bits in the lead byte and six in each of the others: U+10FFFF becomes F4 8F BF BF.
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// ---------------------------------------------------------------- the tree

TEST(XmlTreeTest, ReadsElementsAttributesInOrderTextAndOffsets) {
    // Offsets count bytes from the very start of this text, byte order mark and declaration
    // included, so text.find gives the expected values directly.
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- a comment -->\n<scene b='2' a=\"1\">\n"
        "  <e name=\"x &lt;&amp;&gt;&apos;&quot; &#x41;&#66;&#x65E5;\" tab=\"a\tb\nc\r\nd&#10;e\"/>\n"
        "  <?pi data?>\n  <e name=\"y\">some &amp; text\r\nhere</e>\n  <![CDATA[<raw>\r\n]]>\n</scene>\n<!-- after -->\n";
    XmlTree tree;
    XmlFault fault;
    ASSERT_TRUE(tree.read(text, fault)) << fault.description;
    const auto& root = tree.root();
    EXPECT_EQ(root.name, "scene");
    EXPECT_EQ(root.offset, text.find("<scene"));
    ASSERT_EQ(tree.attributes(root).size(), 2u);
    EXPECT_EQ(tree.attributes(root)[0].name, "b");  // in the file's order
    EXPECT_EQ(tree.attributes(root)[1].value, "1");

    std::vector<const XmlTree::Node*> kids;
    // The pointers lead into the tree, so it must not be read again while they are in use.
    for (const auto& n : tree.children(root)) kids.push_back(&n);
    // White space between tags, the comment and the instruction are not kept.
    ASSERT_EQ(kids.size(), 3u);
    const auto& x = *kids[0];
    EXPECT_EQ(x.kind, XmlTree::Node::Element);
    EXPECT_EQ(x.offset, text.find("<e name=\"x"));
    // The five named entities are decoded, and so are references in hexadecimal (41 is A) and
    // decimal (66 is B), as well as one beyond ASCII (65E5 is 日).
    EXPECT_EQ(tree.attributes(x)[0].value, "x <&>'\" AB日");
    // The tab, the line feed and the CR LF pair each turn into one space, while the line feed
    // written as &#10; survives, which gives "a b c d", a line feed and "e".
    EXPECT_EQ(tree.attributes(x)[1].value, "a b c d\ne");  // white space as XML reads a value; a reference kept
    EXPECT_EQ(x.firstChild, XmlTree::kNone);

    const auto& y = *kids[1];
    ASSERT_NE(y.firstChild, XmlTree::kNone);
    const auto& words = *tree.children(y).begin();
    EXPECT_EQ(words.kind, XmlTree::Node::Text);
    // In text the CR LF pair becomes a single line feed instead of a space, and the reference is
    // decoded without splitting the node.
    EXPECT_EQ(words.value, "some & text\nhere");
    EXPECT_EQ(words.offset, text.find("some"));

    EXPECT_EQ(kids[2]->kind, XmlTree::Node::CData);
    EXPECT_EQ(kids[2]->value, "<raw>\n");
    // The offset of a CDATA node points at its content, after the opening <![CDATA[, and not at
    // the section itself.
    EXPECT_EQ(kids[2]->offset, text.find("<raw>"));
}

TEST(XmlTreeTest, AFaultSaysWhatAndWhereAndLeavesTheTreeEmpty) {
    struct Case {
        std::string text;
        const char* description;
        // Byte position of what the fault is about, counted from 0. In the mismatched case the
        // closing tag comes after three bytes of <a>, one line feed and three bytes of <b>, hence
        // 7.
        size_t offset;
    };
    // Something left open is reported where it opens, so the missing end tag of <b> gives 4 and
    // not the end of the text. A document without any element is reported at its end: 13 bytes of
    // comment and a line feed give 14.
    const Case cases[] = {
        {"", "not well-formed XML: no element found", 0},
        {"<!-- only -->\n", "not well-formed XML: no element found", 14},
        {"<a/><b/>", "not well-formed XML: junk after document element", 4},
        {"<a/>\n text", "not well-formed XML: junk after document element", 6},
        {"<a>\n<b></a>", "not well-formed XML: mismatched tag: </a> closes <b>", 7},
        {"<a>\n<b>", "not well-formed XML: no end tag for <b>", 4},
        {"<a x='1' x='2'/>", "not well-formed XML: duplicate attribute 'x'", 9},
        {"<a x='1'y='2'/>", "not well-formed XML: unexpected 'y' in <a>", 8},
        {"<a x='<'/>", "not well-formed XML: '<' in the value of attribute 'x'", 6},
        {"<a x=1/>", "not well-formed XML: the value of attribute 'x' is not in quotes", 3},
        {"<a>&nope;</a>", "not well-formed XML: undefined entity '&nope;'", 3},
        {"<a>&amp</a>", "not well-formed XML: malformed reference ('&' stands for '&amp;')", 3},
        {"<a>&#1;</a>", "not well-formed XML: reference to invalid character number (&#1;)", 3},
        {"<a>&#xD800;</a>", "not well-formed XML: reference to invalid character number (&#xD800;)", 3},
        {"<a>&#X41;</a>", "not well-formed XML: malformed character reference", 3},
        {"<a>\x01</a>", "not well-formed XML: the character U+0001 is not allowed in XML", 3},
        {"<a x='\x1f'/>", "not well-formed XML: the character U+001F is not allowed in XML", 6},
        {"<a>\xEF\xBF\xBF</a>", "not well-formed XML: the character U+FFFF is not allowed in XML", 3},
        {"<a>\xC0\x80</a>", "not well-formed XML: invalid UTF-8", 3},
        {"<a>\xED\xA0\x80</a>", "not well-formed XML: invalid UTF-8", 3},
        {"<a>\xE6\x97</a>", "not well-formed XML: invalid UTF-8", 3},
        {"<a><!-- a -- b --></a>", "not well-formed XML: '--' inside a comment", 10},
        {"<a><!-- a </a>", "not well-formed XML: unclosed comment", 3},
        {"<a>]]></a>", "not well-formed XML: ']]>' in text", 3},
        {"<a><![CDATA[x</a>", "not well-formed XML: unclosed CDATA section", 3},
        {"<![CDATA[x]]><a/>", "not well-formed XML: markup before the root element that is not an element, a comment or a "
                              "processing instruction", 0},
        {"x<a/>", "not well-formed XML: text before the root element", 0},
        {"<a><!x></a>", "not well-formed XML: '<!' that starts neither a comment nor a CDATA section", 3},
        {"<a/>\n<?xml version='1.0'?>", "not well-formed XML: XML declaration not at the start of the document", 5},
        {" <?xml version='1.0'?><a/>", "not well-formed XML: XML declaration not at the start of the document", 1},
        {"<?XML x?><a/>", "not well-formed XML: the processing instruction target 'XML' is reserved", 0},
        {"<?xml version='1.0' standalone='maybe'?><a/>", "not well-formed XML: malformed XML declaration: standalone 'maybe'", 0},
        {"<?xml encoding='UTF-8'?><a/>", "not well-formed XML: malformed XML declaration: no version", 0},
        {"<a><?pi x</a>", "not well-formed XML: unclosed processing instruction", 3},
        {"<a/ >", "not well-formed XML: '/' not followed by '>' in <a>", 2},
        // Refused on purpose, though XML takes them.
        {"<!DOCTYPE a><a/>", "a DOCTYPE is not taken: scene files need none", 0},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a/>", "the encoding 'ISO-8859-1' is not taken: scene files are UTF-8", 0},
        {"<?xml version='2.0'?><a/>", "the XML version '2.0' is not taken: 1.0 or another 1.x", 0},
        {"<a \xCE\xB1='1'/>", "the name character U+03B1 is not taken: names here are written in ASCII, Latin-1's letters "
                              "and Japanese", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmlTree tree;
        XmlFault fault;
        // A good document is read first, so that the tree being empty afterwards shows that a
        // refusal drops the old content, not merely that nothing was ever stored.
        ASSERT_TRUE(tree.read("<ok/>", fault));
        EXPECT_FALSE(tree.read(c.text, fault));
        EXPECT_EQ(fault.description, c.description);
        EXPECT_EQ(fault.offset, c.offset);
        EXPECT_TRUE(tree.empty());
    }
}

TEST(XmlTreeTest, ReadsThroughWhatAHostileFileHolds) {
    // Ten thousand levels, and ten thousand attributes on one element (each checked against the others).
    std::string deep;
    // A reader that called itself once per level would need ten thousand nested calls for this
    // text.
    for (int i = 0; i < 10000; ++i) deep += "<a>";
    for (int i = 0; i < 10000; ++i) deep += "</a>";
    std::string wide = "<a";
    // The names k0 to k9999 all differ, so the duplicate check has to run to its end; comparing
    // each with every earlier one would take about fifty million comparisons. The tag stays open
    // so that both texts below can finish it in their own way.
    for (int i = 0; i < 10000; ++i) wide += " k" + std::to_string(i) + "=''";
    XmlTree tree;
    XmlFault fault;
    EXPECT_TRUE(tree.read(deep, fault)) << fault.description;
    EXPECT_TRUE(tree.read(wide + "/>", fault)) << fault.description;
    EXPECT_EQ(tree.attributes(tree.root()).size(), 10000u);
    // k9999 repeats the last of the names, so the clash shows only once all the others have been
    // read.
    EXPECT_FALSE(tree.read(wide + " k9999=''/>", fault));
    EXPECT_EQ(fault.description, "not well-formed XML: duplicate attribute 'k9999'");
}

// ---------------------------------------------------------------- against expat

// Expat, kept for this test alone, reads every text too: the two must agree on what is XML,
// except where this reader refuses on purpose what XML takes (its fault then says "is not taken").
class Oracle {
public:
    Oracle() : parser_(XML_ParserCreate("UTF-8")) {}
    ~Oracle() { XML_ParserFree(parser_); }
    // A copy would hold the same parser, and both destructors would free it.
    Oracle(const Oracle&) = delete;
    Oracle& operator=(const Oracle&) = delete;

    bool takes(std::string_view text) {
        // The reset makes the parser ready for a new document. Naming UTF-8 overrides the encoding
        // a text declares, so expat still takes one that says ISO-8859-1 and holds only ASCII.
        XML_ParserReset(parser_, "UTF-8");
        // XML_TRUE marks this as the last piece, so an element still open counts as an error. The
        // length is passed along, so a zero byte inside the text is seen as well.
        return XML_Parse(parser_, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
    }

    // Counts a disagreement as a failure of the test, with the text.
    void expectAgreement(std::string_view text, const std::string& where) {
        ++checked;
        XmlFault fault;
        const bool ours = tree_.read(text, fault);
        const bool theirs = takes(text);
        // The only difference let through is a deliberate refusal of something expat takes, such
        // as a DOCTYPE. The marker does not help the other way round: a text that this reader
        // takes and expat refuses is always a failure.
        const bool onPurpose = !ours && fault.description.find(" is not taken") != std::string::npos;
        if (ours == theirs || (onPurpose && theirs)) return;
        // The count goes up before the return, so it stays right even though only the first twenty
        // are printed.
        if (++disagreements > 20) return;  // the first ones tell enough
        ADD_FAILURE() << where << ": this reader " << (ours ? "takes" : "refuses (" + fault.description + ")")
                      << ", expat " << (theirs ? "takes" : "refuses") << ": \"" << printable(text) << "\"";
    }

    // The mutation tests compare this with a lower bound to prove that their loops really ran.
    int checked = 0;
    int disagreements = 0;

private:
    // Cuts the text to 300 bytes, so that a large corpus file does not flood the output, and
    // writes what is not printable ASCII as \xNN. A multi-byte character cut or damaged by a
    // mutation therefore still shows byte by byte.
    static std::string printable(std::string_view text) {
        std::string out;
        for (char c : text.substr(0, 300)) {
            // Without the cast a byte such as E3 could be negative and would print with its sign
            // extended, as FFFFFFE3 cut to the buffer.
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x20 && b < 0x7F) {
                out += c;
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", b);
                out += buf;
            }
        }
        return out;
    }

    XML_Parser parser_;
    XmlTree tree_;
};

enum class Verdict { Takes, Refuses, OnPurpose };

// Small documents over each rule, with what XML says of them (OnPurpose: XML takes it, this
// reader refuses it).
const std::vector<std::pair<std::string, Verdict>>& handMade() {
    using V = Verdict;
    // Built once and handed out by reference, since several tests walk it and their loops hold
    // references to its entries.
    static const std::vector<std::pair<std::string, Verdict>> docs = {
        // The document: one root, with comments, instructions and white space around it.
        {"<a/>", V::Takes},
        {" \t\r\n<a/> \t\r\n", V::Takes},
        {"<!-- c --><?pi x?><a/><!-- c --><?pi?>", V::Takes},
        {"", V::Refuses},
        {"  ", V::Refuses},
        {"<!-- c -->", V::Refuses},
        {"<a/><b/>", V::Refuses},
        {"<a/>x", V::Refuses},
        {"<a/>&amp;", V::Refuses},
        {"x<a/>", V::Refuses},
        {"<a></a><!-- c -->\n", V::Takes},
        {"</a>", V::Refuses},
        // The XML declaration, at the very start only, with its fields in order.
        {"<?xml version=\"1.0\"?><a/>", V::Takes},
        {"\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<a/>", V::Takes},
        {"<?xml version = '1.0'  encoding = 'utf-8' ?><a/>", V::Takes},
        {"<?xml version='1.0' standalone='no'?><a/>", V::Takes},
        {"<?xml version='1.1'?><a/>", V::Takes},
        {"<?xml?><a/>", V::Refuses},
        {"<?xml encoding='UTF-8'?><a/>", V::Refuses},
        {"<?xml version='1.0'encoding='UTF-8'?><a/>", V::Refuses},
        {"<?xml version='1.0' standalone='yes' encoding='UTF-8'?><a/>", V::Refuses},
        {"<?xml version='1.0' standalone='maybe'?><a/>", V::Refuses},
        {"<?xml version='1.0' encoding=''?><a/>", V::Refuses},
        {"<?xml version='1.0' encoding='8bit'?><a/>", V::Refuses},
        {"<?xml version='1.0' other='1'?><a/>", V::Refuses},
        {"<?xml version='1.0\"?><a/>", V::Refuses},
        {" <?xml version='1.0'?><a/>", V::Refuses},
        {"<a/><?xml version='1.0'?>", V::Refuses},
        {"<a><?xml version='1.0'?></a>", V::Refuses},
        {"<?xml version='2.0'?><a/>", V::OnPurpose},
        {"<?xml version=''?><a/>", V::OnPurpose},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a/>", V::OnPurpose},
        {"<?xml version='1.0' encoding='UTF-16'?><a/>", V::OnPurpose},
        // Processing instructions.
        {"<a><?pi?><?pi x ? y?><?xml-stylesheet x?><?xmlx?></a>", V::Takes},
        {"<?XML x?><a/>", V::Refuses},
        {"<?xMl?><a/>", V::Refuses},
        {"<?\?><a/>", V::Refuses},
        {"<?pi\x01?><a/>", V::Refuses},
        {"<a><?pi x</a>", V::Refuses},
        // A DOCTYPE: scene files never need one.
        {"<!DOCTYPE a><a/>", V::OnPurpose},
        {"<!DOCTYPE a [<!ENTITY e 'v'>]><a>&e;</a>", V::OnPurpose},
        {"<a><!DOCTYPE a></a>", V::Refuses},
        {"<!doctype a><a/>", V::Refuses},
        // Tags.
        {"<a></a >", V::Takes},
        {"<a\t\nx = \"1\"\ty='2'\n/>", V::Takes},
        {"<:a x:y='1'/>", V::Takes},
        {"<a.b-c_d0/>", V::Takes},
        {"< a/>", V::Refuses},
        {"<a/ >", V::Refuses},
        {"</ a>", V::Refuses},
        {"<a></ a>", V::Refuses},
        {"<a></b>", V::Refuses},
        {"<a><b></a></b>", V::Refuses},
        {"<a>", V::Refuses},
        {"<a", V::Refuses},
        {"<0a/>", V::Refuses},
        {"<-a/>", V::Refuses},
        {"<a x/>", V::Refuses},
        {"<a x=/>", V::Refuses},
        {"<a x=1/>", V::Refuses},
        {"<a x='1'y='2'/>", V::Refuses},
        {"<a x='1' x='2'/>", V::Refuses},
        {"<a x='1' y='2' x='3'/>", V::Refuses},
        {"<a x='1/>", V::Refuses},
        // Names beyond ASCII: Latin-1's letters and Japanese; other scripts on purpose not.
        {"<名前 表示可='0' ラベル・='1' ー_='2'/>", V::Refuses},  // '・' and a leading 'ー' are no name characters in XML 1.0 of old
        {"<名前 表示可='0' 表示レイヤー順='1' 々々='2'/>", V::Refuses},  // '々' does not start one
        {"<名前 表示可='0' 表示レイヤー順='1' ゝゞ々='2'/>", V::Refuses},
        {"<名前 表示可='0' 表示レイヤー順='1' かゝゞ々='2' élan='3' naïve·x='4'/>", V::Takes},
        {"<α/>", V::OnPurpose},
        {"<a я='1'/>", V::OnPurpose},
        {"<a\xE2\x86\x92/>", V::Refuses},  // an arrow
        // Attribute values.
        {"<a x='\"' y=\"'\" z='&lt;&#60;&#x3c;' w='>]]>'/>", V::Takes},
        {"<a x='<'/>", V::Refuses},
        {"<a x='&'/>", V::Refuses},
        {"<a x='\t\r\n'/>", V::Takes},
        {"<a x='\x0b'/>", V::Refuses},
        // References: the five entities and character references to characters.
        {"<a>&lt;&gt;&amp;&apos;&quot;&#9;&#10;&#13;&#32;&#x10FFFF;&#xFFFD;&#xE000;&#000065;&#x0041;</a>", V::Takes},
        {"<a>&nope;</a>", V::Refuses},
        {"<a>&LT;</a>", V::Refuses},
        {"<a>&lt</a>", V::Refuses},
        {"<a>& lt;</a>", V::Refuses},
        {"<a>&#;</a>", V::Refuses},
        {"<a>&#x;</a>", V::Refuses},
        {"<a>&#X41;</a>", V::Refuses},
        {"<a>&#0;</a>", V::Refuses},
        {"<a>&#8;</a>", V::Refuses},
        {"<a>&#xD800;</a>", V::Refuses},
        {"<a>&#xDFFF;</a>", V::Refuses},
        {"<a>&#xFFFE;</a>", V::Refuses},
        {"<a>&#xFFFF;</a>", V::Refuses},
        {"<a>&#x110000;</a>", V::Refuses},
        {"<a>&#99999999999999999999;</a>", V::Refuses},
        {"<a>&#x41</a>", V::Refuses},
        // Comments.
        {"<a><!----><!-- - --><!-->--></a>", V::Takes},
        {"<a><!-- -- --></a>", V::Refuses},
        {"<a><!-- ---></a>", V::Refuses},
        {"<a><!---></a>", V::Refuses},
        {"<a><!-- </a>", V::Refuses},
        {"<a><!- x --></a>", V::Refuses},
        // CDATA sections, in content only.
        {"<a><![CDATA[<&>]]]]><![CDATA[]]></a>", V::Takes},
        {"<a><![CDATA[x]]]></a>", V::Takes},
        {"<a><![CDATA[x</a>", V::Refuses},
        {"<a><![cdata[x]]></a>", V::Refuses},
        {"<![CDATA[x]]><a/>", V::Refuses},
        {"<a/><![CDATA[x]]>", V::Refuses},
        // Text: no ']]>', no '<' or '&' but as markup.
        {"<a>]] ]> > ]]</a>", V::Takes},
        {"<a>]]></a>", V::Refuses},
        {"<a>]]]></a>", V::Refuses},
        // Characters: XML's Char, as UTF-8.
        {"<a>\x7F\xC2\x80\xC2\x85\xEF\xB7\x90\xEF\xBF\xBD\xF0\x90\x80\x80\xF4\x8F\xBF\xBF</a>", V::Takes},
        {"<a>\x0C</a>", V::Refuses},
        {std::string("<a>\0</a>", 8), V::Refuses},
        {"<a>\xEF\xBF\xBE</a>", V::Refuses},
        {"<a>\x80</a>", V::Refuses},
        {"<a>\xC1\xBF</a>", V::Refuses},
        {"<a>\xE0\x9F\xBF</a>", V::Refuses},
        {"<a>\xED\xBF\xBF</a>", V::Refuses},
        {"<a>\xF0\x8F\xBF\xBF</a>", V::Refuses},
        {"<a>\xF4\x90\x80\x80</a>", V::Refuses},
        {"<a>\xF8\x88\x80\x80\x80</a>", V::Refuses},
        {"<a>\xE6\x97</a>", V::Refuses},
        {"<a>\xE6\x97", V::Refuses},
        {"\xFF\xFE<\0a\0/\0>\0", V::Refuses},  // UTF-16
        {"<a x='\xC3'/>", V::Refuses},
    };
    return docs;
}

TEST(XmlTreeTest, AgreesWithExpatOnSmallDocumentsOfEachRule) {
    Oracle oracle;
    for (const auto& [text, verdict] : handMade()) {
        SCOPED_TRACE(text);
        // The table is held against expat first, so a wrong verdict in it shows up apart from a
        // fault of this reader. OnPurpose counts as taken here, because expat does take those
        // texts.
        EXPECT_EQ(oracle.takes(text), verdict != Verdict::Refuses) << "the table says what XML takes";
        XmlTree tree;
        XmlFault fault;
        EXPECT_EQ(tree.read(text, fault), verdict == Verdict::Takes) << fault.description;
        if (verdict == Verdict::OnPurpose) {
            // expectAgreement excuses a deliberate refusal only by these words, so every such
            // entry must have them in its fault.
            EXPECT_NE(fault.description.find(" is not taken"), std::string::npos) << fault.description;
        }
        oracle.expectAgreement(text, "table");
    }
}

// Each small document with every byte dropped, doubled and replaced, and with the bytes that
// matter in markup put in at every place (two tests, so each stays short under the sanitizers).
const std::string kMarkupBytes("<>&\"'-]?!;#x=/ \t\r\n\x01\x80\xC3\xBF\xE3\0", 24);

TEST(XmlTreeTest, AgreesWithExpatOnTheSmallDocumentsWithAByteDroppedDoubledOrReplaced) {
    Oracle oracle;
    for (const auto& [text, verdict] : handMade())
        for (size_t at = 0; at < text.size(); ++at) {
            // Each edit starts from a fresh copy, so a text differs from its table entry at one
            // place only. At the start of <a/> this gives "a/>" and then "<<a/>".
            oracle.expectAgreement(std::string(text).erase(at, 1), "dropped");
            oracle.expectAgreement(std::string(text).insert(at, 1, text[at]), "doubled");
            for (char b : kMarkupBytes) {
                std::string replaced = text;
                // The replacement works on bytes, not characters, so within a Japanese name it
                // also produces broken UTF-8, which both readers have to refuse.
                replaced[at] = b;
                oracle.expectAgreement(replaced, "replaced");
            }
        }
    // Guards against a table that has shrunk or a loop that no longer runs. One byte of a document
    // gives 26 texts: one dropped, one doubled and 24 replaced, so the documents need at least
    // 1924 bytes together.
    EXPECT_GT(oracle.checked, 50000);
}

TEST(XmlTreeTest, AgreesWithExpatOnTheSmallDocumentsWithABytePutIn) {
    Oracle oracle;
    // The position runs up to and including the size of the text, so each byte is also appended at
    // the end; a document of n bytes gives 24 times n + 1 texts, and even the empty one gives 24.
    for (const auto& [text, verdict] : handMade())
        for (size_t at = 0; at <= text.size(); ++at)
            for (char b : kMarkupBytes) oracle.expectAgreement(std::string(text).insert(at, 1, b), "put in");
    EXPECT_GT(oracle.checked, 50000);
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every input the fuzz harnesses keep, as it is and mutated at a hundred places spread over it
// (one mutation a place, taken in turn), scene files and the other XML the game reads alike.
TEST(XmlTreeTest, AgreesWithExpatOnTheFuzzCorpora) {
    static const std::string kBytes = "<>&\"'-]?/= \r\x01\x80";
    Oracle oracle;
    std::vector<fs::path> files;
    // The README is the one file skipped by name; anything else below the folder counts as an
    // input, at whatever depth.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(RUMOWANA_TEST_ASSETS) / "fuzz"))
        if (entry.is_regular_file() && entry.path().filename() != "README.md") files.push_back(entry.path());
    // A directory is listed in no fixed order, and the mutations depend on a counter that runs
    // through the files, so without sorting a failure might not come back on the next run.
    std::sort(files.begin(), files.end());
    // An empty or missing corpus would otherwise let the test pass without having compared
    // anything.
    ASSERT_GT(files.size(), 300u);
    // Runs on from file to file instead of starting again at 0. It picks the edit by its remainder
    // by 3 and the byte by its remainder by 14; these have no common factor, so every pairing
    // comes round within 42 turns, even if single files are short.
    size_t turn = 0;
    for (const fs::path& file : files) {
        const std::string text = contents(file);
        const std::string where = file.parent_path().filename().string() + "/" + file.filename().string();
        oracle.expectAgreement(text, where);
        // An input without any < is compared once as it is, but not mutated.
        const bool xmlish = text.find('<') != std::string::npos;
        // A file of 5000 bytes gives a step of 50 and so a hundred places. Below 200 bytes the
        // step is 1 and each byte is a place; the lower limit matters because a step of 0 would
        // never end the loop.
        const size_t step = std::max<size_t>(1, text.size() / 100);
        for (size_t at = 0; xmlish && at < text.size(); at += step, ++turn) {
            std::string mutated = text;
            const char b = kBytes[turn % kBytes.size()];
            switch (turn % 3) {
                case 0: mutated.erase(at, 1); break;
                case 1: mutated[at] = b; break;
                default: mutated.insert(at, 1, b); break;
            }
            oracle.expectAgreement(mutated, where + " mutated");
        }
    }
}

// Names: every character of the first plane, and of the others one in 61, where a name starts
// and within one.
TEST(XmlTreeTest, AgreesWithExpatOnEveryCharacterInAName) {
    Oracle oracle;
    // The step is 1 up to U+FFFF, which leads exactly to U+10000, and 61 from there on.
    for (char32_t c = 1; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 61) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // no UTF-8 for these (the table has their bytes)
        const std::string ch = utf8(c);
        oracle.expectAgreement("<" + ch + "/>", "name start");
        // The character follows a letter here, so one that may stand inside a name but not begin
        // it is judged in both roles: 7 makes <7/> refused and b7='1' taken.
        oracle.expectAgreement("<a b" + ch + "='1'/>", "name");
    }
}

// Characters in text, in a value and as a reference: all below U+3100 and near each end of XML's
// ranges of characters, one in 13 elsewhere in the first plane and one in 61 beyond it.
TEST(XmlTreeTest, AgreesWithExpatOnCharactersInTextValuesAndReferences) {
    Oracle oracle;
    // True within 16 of the edge on either side, both ends included: for D800 that is D7F0 to
    // D810. Adding to c instead of subtracting from the edge keeps the unsigned arithmetic from
    // wrapping.
    auto near = [](char32_t c, char32_t edge) { return c + 16 >= edge && c <= edge + 16; };
    char ref[32];
    // The loop goes past U+10FFFF, the last code point, so that references just above the range,
    // such as &#x110000;, are tried too.
    for (char32_t c = 1; c <= 0x110010; ++c) {
        const bool edge = c < 0x3100 || near(c, 0xD800) || near(c, 0xE000) || near(c, 0xFFFE) || near(c, 0x10FFFF);
        // Away from the edges only multiples of 13, or of 61 beyond the first plane, are tried,
        // which keeps the number of texts down.
        if (!edge && c % (c < 0x10000 ? 13 : 61) != 0) continue;
        // The longest result, with six hexadecimal digits, is 17 characters, well within the
        // buffer.
        std::snprintf(ref, sizeof ref, "<a>&#x%X;</a>", static_cast<unsigned>(c));
        oracle.expectAgreement(ref, "reference");
        // The reference comes before this line because it is plain ASCII whatever number it names,
        // whereas a surrogate or a number above the range has no UTF-8 form to put into the text.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) continue;
        const std::string ch = utf8(c);
        oracle.expectAgreement("<a>" + ch + "</a>", "text");
        // Agreement is the only demand here, not acceptance: the apostrophe ends the value early
        // and the < is forbidden in it, and both readers have to refuse these.
        oracle.expectAgreement("<a b='" + ch + "'/>", "value");
    }
}

}  // namespace
