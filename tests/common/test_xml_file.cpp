/*
 * Tests for reading, checking and writing XML files. Parse_Xml takes bytes and a file name that is
 * used only in errors. Load_Xml_File reads a file from disk first, and Save_Xml_File writes a
 * document back. A failure carries the file, the line and column in characters, the index of its
 * reason text and a message. Describe formats these, with an optional Text_Source for translated
 * wording. Temp_Folder supplies the files on disk, and Child_Text is checked as the way values are
 * read out of a parsed tree.
 */
#include "common/atomic_file.h"
#include "common/core_texts.h"
#include "common/text_encoding.h"
#include "common/xml_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <string>
#include <string_view>

namespace zr9 {
namespace {

using namespace std::string_view_literals;
using test::Temp_Folder;

// Builds a byte order mark followed by each UTF-16 unit in the chosen order. For example, the unit
// for "<" becomes "<" then a zero byte in little endian, and a zero byte then "<" in big endian.
std::string Utf16_Bytes(std::string_view utf8, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : Utf8_To_Utf16(utf8)) {
        // The shift keeps the upper eight bits of the unit, and the cast to char keeps the low
        // byte of each half.
        char high = static_cast<char>(unit >> 8);
        char low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    }
    return bytes;
}

// Gives the first top-level node of the parsed document, which the tests below show can be a
// comment rather than the root element.
pugi::xml_node Root(const Xml_Document& document) {
    return First_Top_Level_Node(*document);
}

TEST(XmlParse, FaultsAreReportedWithTheFileAndTheLineOfTheFault) {
    const struct {
        std::string_view bytes;
        int line;
    } cases[] = {
        {"<root>\n<a>1</a>\n<b>2</c>\n</root>", 3},
        {"<root>\n<a>\n</root>", 3},
        {"<root>\n\n\n<a x=1/>\n</root>", 4},
        {"<root>\n<1bad/>\n</root>", 2},
        {"<root><a>1</a></root>\n<!-- fine -->\n<second/>", 3},
        {"<root/>\n\n<other>\n</other>", 3},
        {"<root>", 1},
    };
    for (const auto& c : cases) {
        // The path is only a label here; nothing is read from disk.
        Result<Xml_Document> parsed = Parse_Xml(c.bytes, "PROJECTS/Demo/OPC_UA.xml");
        ASSERT_FALSE(parsed) << c.bytes;
        EXPECT_EQ(parsed.error().file, "PROJECTS/Demo/OPC_UA.xml") << c.bytes;
        EXPECT_EQ(parsed.error().line, c.line) << c.bytes;
    }
}

// Empty input, blanks only, a byte order mark only, a lone comment and a lone declaration are all
// refused, and each error still names the file.
TEST(XmlParse, ATextWithoutAnElementIsAnError) {
    for (std::string_view bytes :
         {""sv, "   \n  "sv, "\xEF\xBB\xBF"sv, "<!-- only -->"sv, "<?xml version=\"1.0\"?>"sv}) {
        Result<Xml_Document> parsed = Parse_Xml(bytes, "Quillon.xml");
        ASSERT_FALSE(parsed) << bytes;
        EXPECT_EQ(parsed.error().file, "Quillon.xml");
    }
}

TEST(XmlLoad, AnUnparsableFileOnDiskIsNamedWithItsPathAndLine) {
    Temp_Folder folder;
    auto file = folder.Write("Broken.xml", "<root>\n<a>\n<b></a>\n</root>");
    Result<Xml_Document> loaded = Load_Xml_File(file);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().file, file);
    EXPECT_EQ(loaded.error().line, 3);
    EXPECT_NE(loaded.error().Describe().find(file.string() + ", line 3"), std::string::npos)
        << loaded.error().Describe();

    auto empty = folder.Write("Empty.xml", "");
    Result<Xml_Document> loaded_empty = Load_Xml_File(empty);
    ASSERT_FALSE(loaded_empty);
    EXPECT_EQ(loaded_empty.error().file, empty);

    Result<Xml_Document> missing = Load_Xml_File(folder / "Missing.xml");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().file, folder / "Missing.xml");
}

// The same document in every encoding a file may arrive in; non-ASCII and a character outside
// the BMP make a wrong conversion visible.
constexpr std::string_view Sample_Document =
    "<Settings>\n<Name>Motor \xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80</Name>\n"
    "<Port>502</Port>\n</Settings>";

// The same tree must come out whatever the encoding, with UTF-16 in either byte order chosen from
// the byte order mark alone.
TEST(XmlParse, ByteOrderMarksSelectTheEncoding) {
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"UTF-8", std::string(Sample_Document)},
        {"UTF-8 BOM", "\xEF\xBB\xBF" + std::string(Sample_Document)},
        {"UTF-16 LE BOM", Utf16_Bytes(Sample_Document, false)},
        {"UTF-16 BE BOM", Utf16_Bytes(Sample_Document, true)},
    };
    for (const auto& c : cases) {
        Result<Xml_Document> parsed = Parse_Xml(c.bytes, "Quillon.xml");
        ASSERT_TRUE(parsed) << c.label << ": " << parsed.error().Describe();
        pugi::xml_node root = Root(parsed.value());
        EXPECT_STREQ(root.name(), "Settings") << c.label;
        EXPECT_EQ(Child_Text(root, "Name"),
                  "Motor \xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80")
            << c.label;
        EXPECT_EQ(Child_Text(root, "Port"), "502") << c.label;
    }
}

TEST(XmlParse, FaultLinesOfUtf16FilesCountTheSameLines) {
    for (bool big_endian : {false, true}) {
        Result<Xml_Document> parsed =
            Parse_Xml(Utf16_Bytes("<root>\n<a>\xC3\xA9</a>\n<b>\n</root>", big_endian), "L.xml");
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().line, 4) << "big endian: " << big_endian;
    }
}

// An XML declaration is never returned as the first node, but a comment before the root is, even
// after a declaration or a byte order mark.
TEST(XmlParse, TheFirstTopLevelNodeMayBeACommentButNeverTheDeclaration) {
    const struct {
        std::string_view bytes;
        pugi::xml_node_type type;
        const char* name_or_value;
    } cases[] = {
        {"<root/><!--SW_VERSION = 1.000-->", pugi::node_element, "root"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root/>", pugi::node_element, "root"},
        {"<!-- note -->\n<root/>", pugi::node_comment, " note "},
        {"<?xml version=\"1.0\"?><!--first--><root/>", pugi::node_comment, "first"},
        {"\xEF\xBB\xBF<!--bom--><root/>", pugi::node_comment, "bom"},
    };
    for (const auto& c : cases) {
        Result<Xml_Document> parsed = Parse_Xml(c.bytes, "P.xml");
        ASSERT_TRUE(parsed) << c.bytes;
        pugi::xml_node first = Root(parsed.value());
        EXPECT_EQ(first.type(), c.type) << c.bytes;
        EXPECT_STREQ(c.type == pugi::node_element ? first.name() : first.value(), c.name_or_value)
            << c.bytes;
    }
}

// Whitespace-only text between elements is dropped, so the root's children are exactly the five
// elements. Text inside an element is kept byte for byte, whether it is all blanks or has padding.
TEST(XmlParse, BlanksBetweenElementsAreDroppedButABlankValueIsKept) {
    Result<Xml_Document> parsed = Parse_Xml("<root>\n  <a>x</a>\n\t<b>   </b>\n  <c></c>\n"
                                            "  <d> padded </d>\n<e/></root>",
                                            "P.xml");
    ASSERT_TRUE(parsed);
    pugi::xml_node root = Root(parsed.value());
    std::string names;
    for (pugi::xml_node child : root.children()) {
        EXPECT_EQ(child.type(), pugi::node_element);
        names += child.name();
    }
    EXPECT_EQ(names, "abcde");
    EXPECT_EQ(Child_Text(root, "a"), "x");
    EXPECT_EQ(Child_Text(root, "b"), "   ");
    EXPECT_EQ(Child_Text(root, "c"), "");
    EXPECT_EQ(Child_Text(root, "d"), " padded ");
    EXPECT_EQ(Child_Text(root, "e"), "");
}

// Child_Text looks at the first child with that name and joins its text and CDATA pieces, skipping
// comments and resolving references. It gives nullopt when the child is missing or contains any
// element, even alongside text.
TEST(XmlChildText, GivesPlainTextOnlyAndNothingForMissingOrNestedElements) {
    Result<Xml_Document> parsed = Parse_Xml("<root>"
                                            "<cdata><![CDATA[a<b]]>c</cdata>"
                                            "<commented>1<!-- note -->2</commented>"
                                            "<entities>&amp;&lt;&#x20AC;</entities>"
                                            "<nested><inner>5</inner></nested>"
                                            "<mixed>text<inner/></mixed>"
                                            "<twice>first</twice><twice>second</twice>"
                                            "</root>",
                                            "P.xml");
    ASSERT_TRUE(parsed);
    pugi::xml_node root = Root(parsed.value());
    EXPECT_EQ(Child_Text(root, "cdata"), "a<bc");
    EXPECT_EQ(Child_Text(root, "commented"), "12");
    EXPECT_EQ(Child_Text(root, "entities"), "&<\xE2\x82\xAC");
    EXPECT_EQ(Child_Text(root, "nested"), std::nullopt);
    EXPECT_EQ(Child_Text(root, "mixed"), std::nullopt);
    EXPECT_EQ(Child_Text(root, "twice"), "first");
    EXPECT_EQ(Child_Text(root, "missing"), std::nullopt);
    EXPECT_EQ(Child_Text(root, "Cdata"), std::nullopt); // names compare case-sensitively
    EXPECT_EQ(Child_Text(root.child("nested"), "inner"), "5");
}

// The saved file has no declaration and no line breaks or tabs. The version comment follows the
// root as a sibling. Values with "<" and "&" must come back unchanged after loading.
TEST(XmlSave, WritesRawUtf8WithoutDeclarationAndReadsBackTheSame) {
    Temp_Folder folder;
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("OPC_UA");
    root.append_child("Name").text().set("Pump \xC3\xA9\xE2\x82\xAC");
    root.append_child("Blank").text().set("  ");
    pugi::xml_node group = root.append_child("Group");
    group.append_attribute("Id") = "7";
    group.append_child("Item").text().set("a<b&c");
    document.append_child(pugi::node_comment).set_value(Sw_Version_Comment);

    // The file already holds longer content, so the start and end checks would catch any bytes
    // left over from it after the save.
    auto file = folder.Write("OPC_UA.xml", "previous content that is longer than nothing");
    ASSERT_TRUE(Save_Xml_File(file, document));

    std::string bytes = Temp_Folder::Read(file);
    EXPECT_TRUE(bytes.starts_with("<OPC_UA><Name>Pump \xC3\xA9\xE2\x82\xAC</Name>")) << bytes;
    EXPECT_TRUE(bytes.ends_with("</OPC_UA><!--SW_VERSION = 1.000-->")) << bytes;
    EXPECT_EQ(bytes.find_first_of("\r\n\t"), std::string::npos) << bytes;

    Result<Xml_Document> loaded = Load_Xml_File(file);
    ASSERT_TRUE(loaded) << loaded.error().Describe();
    pugi::xml_node reread = Root(loaded.value());
    EXPECT_STREQ(reread.name(), "OPC_UA");
    EXPECT_EQ(Child_Text(reread, "Name"), "Pump \xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(Child_Text(reread, "Blank"), "  ");
    EXPECT_STREQ(reread.child("Group").attribute("Id").value(), "7");
    EXPECT_EQ(Child_Text(reread.child("Group"), "Item"), "a<b&c");
    EXPECT_EQ(reread.next_sibling().type(), pugi::node_comment);
    EXPECT_STREQ(reread.next_sibling().value(), Sw_Version_Comment);
}

// A missing parent folder makes the save fail, the error names the intended file, and the folder
// is not created along the way.
TEST(XmlSave, AFolderThatDoesNotExistIsAnErrorNamingTheFile) {
    Temp_Folder folder;
    pugi::xml_document document;
    document.append_child("root");
    auto file = folder / "Missing" / "ParGen.xml";
    Status saved = Save_Xml_File(file, document);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().file, file);
    EXPECT_FALSE(std::filesystem::exists(folder / "Missing"));
}

// Every kind of malformed file, read from disk as the programs read it: each is refused, and the
// message names the place (line and column, in characters) and says what is wrong there.
TEST(XmlLoad, EveryKindOfMalformedFileIsRefusedWithItsPlaceAndReason) {
    const std::string open = "<Receive_J1939>\n";
    const std::string close = "\n</Receive_J1939>";
    const struct {
        const char* kind;
        std::string bytes;
        int line, column;
        Table_Text reason;
        const char* detail; // a value the message must show
    } cases[] = {
        {"duplicate attribute", open + "<row DP=\"0\" PGN=\"1\" PGN=\"2\"/>" + close, 2, 21,
         core_text::Xml_Duplicate_Attribute, "the attribute PGN appears twice"},
        {"< in an attribute value", open + "<row PGN=\"<1\"/>" + close, 2, 11,
         core_text::Xml_Less_Than_In_Attribute, "&lt;"},
        {"undefined entity", open + "<row Mnemonic=\"&bogus;\"/>" + close, 2, 16,
         core_text::Xml_Undefined_Entity, "&bogus;"},
        {"bare &", open + "<row Mnemonic=\"Oil & Water\"/>" + close, 2, 20,
         core_text::Xml_Bare_Ampersand, "&amp;"},
        {"forbidden character reference", open + "<row Mnemonic=\"&#1;\"/>" + close, 2, 16,
         core_text::Xml_Forbidden_Character_Reference, "&#1;"},
        {"text after the root", open + "</Receive_J1939>\nleft over", 3, 1,
         core_text::Xml_Text_After_Root, "<Receive_J1939>"},
        {"second XML declaration",
         "<?xml version=\"1.0\"?>\n<?xml version=\"1.0\"?>\n<Receive_J1939/>", 2, 1,
         core_text::Xml_Second_Declaration, "<?xml"},
        {"truncated", open + "<row PGN=\"1\"/>\n<row PG", 3, 1, core_text::Xml_Unclosed_Tag,
         "<row"},
        {"truncated inside the root", open + "<row PGN=\"1\"/>\n", 1, 1,
         core_text::Xml_Ends_In_Element, "<Receive_J1939>"},
        {"empty file", "", 1, 1, core_text::Xml_No_Element, "no XML element"},
        {"second root", open + "</Receive_J1939>\n<Transmit_J1939/>", 3, 1,
         core_text::Xml_Second_Root, "<Transmit_J1939>"},
        {"unclosed comment", open + "</Receive_J1939>\n<!-- SW_VERSION = 1.000", 3, 1,
         core_text::Xml_Unclosed_Comment, "-->"},
        {"unquoted attribute", open + "<row PGN=1/>" + close, 2, 10,
         core_text::Xml_Unquoted_Attribute, "PGN"},
        {"mismatched tags", open + "<row PGN=\"1\">" + close, 3, 1, core_text::Xml_Mismatched_Tag,
         "</Receive_J1939> does not match the start tag <row>"},
        {"a byte that is not UTF-8", open + "<row Mnemonic=\"Caf\xE9\"/>" + close, 2, 19,
         core_text::Xml_Not_Utf8, "0xE9"},
        {"a control character", open + "<row Mnemonic=\"a\x01\"/>" + close, 2, 17,
         core_text::Xml_Forbidden_Character, "U+0001"},
        {"a NUL byte", open + std::string("<row Mnemonic=\"a\0\"/>", 20) + close, 2, 17,
         core_text::Xml_Forbidden_Character, "U+0000"},
        {"a noncharacter", open + "<row Mnemonic=\"\xEF\xBF\xBE\"/>" + close, 2, 16,
         core_text::Xml_Forbidden_Character, "U+FFFE"},
        {"an encoded surrogate", open + "<row Mnemonic=\"\xED\xA0\x80\"/>" + close, 2, 16,
         core_text::Xml_Not_Utf8, "0xED"},
        {"an overlong form", open + "<row Mnemonic=\"\xC0\xBC\"/>" + close, 2, 16,
         core_text::Xml_Not_Utf8, "0xC0"},
        {"the file ends inside a character", open + "<row Mnemonic=\"\xC3", 2, 1,
         core_text::Xml_Ends_In_Character, "UTF-8"},
        {"document type", "<!DOCTYPE Receive_J1939 [<!ENTITY x \"1\">]>\n<Receive_J1939/>", 1, 1,
         core_text::Xml_Document_Type, "<!DOCTYPE"},
        {"]]> in text", open + "]]>" + close, 2, 1, core_text::Xml_Cdata_End_In_Text, "]]&gt;"},
        {"unclosed CDATA", open + "<![CDATA[ x\n", 2, 1, core_text::Xml_Unclosed_Cdata, "]]>"},
        {"a start tag without >", open + "<row PGN=\"1\"" + close, 3, 1,
         core_text::Xml_Unclosed_Tag, "<row"},
        {"UTF-16 with an unpaired surrogate",
         std::string("\xFF\xFE<\0a\0>\0\x00\xD8<\0/\0a\0>\0", 16), 1, 4,
         core_text::Xml_Broken_Utf16, "surrogate"},
        {"UTF-16 ending in half a character", std::string("\xFF\xFE<\0a\0/\0>\0\n", 11), 1, 5,
         core_text::Xml_Broken_Utf16, "half a character"},
    };
    // Every case overwrites the same file name, so each load sees only its own bytes.
    Temp_Folder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto file = folder.Write("J1939_Rec_Frames.xml", c.bytes);
        Result<Xml_Document> loaded = Load_Xml_File(file);
        ASSERT_FALSE(loaded);
        const Error& error = loaded.error();
        EXPECT_EQ(error.file, file);
        EXPECT_EQ(error.line, c.line) << error.Describe();
        EXPECT_EQ(error.column, c.column) << error.Describe();
        // The reason is compared by its text table index, not by its wording, while the detail and
        // the ", line N, column M: " layout are checked in the formatted text.
        EXPECT_EQ(error.text.index, c.reason.index) << error.Describe();
        EXPECT_NE(error.message.find(c.detail), std::string::npos) << error.Describe();
        EXPECT_NE(error.Describe().find(", line " + std::to_string(c.line) + ", column " +
                                        std::to_string(c.column) + ": "),
                  std::string::npos)
            << error.Describe();
    }
}

// What pugixml alone took is still taken: the strict check refuses only what XML refuses.
TEST(XmlParse, WellFormedFilesWithEveryConstructStillLoad) {
    // The strict check must still accept valid XML. This includes predefined entities and
    // character references up to a character outside the BMP, CR LF line ends, processing
    // instructions, CDATA, and ">" in values. A declaration naming ISO-8859-1 does not change how
    // the bytes are read: the value comes back as the same bytes.
    const struct {
        const char* kind;
        std::string bytes;
        const char* mnemonic;
    } cases[] = {
        {"predefined entities", "<r><row Mnemonic=\"&lt;&gt;&amp;&quot;&apos;\"/></r>", "<>&\"'"},
        {"character references", "<r><row Mnemonic=\"&#65;&#x42;&#x1F600;\"/></r>",
         "AB\xF0\x9F\x98\x80"},
        {"a declaration naming another encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><row Mnemonic=\"\xC3\xA9\"/></r>",
         "\xC3\xA9"},
        {"CR LF, comments, a processing instruction and CDATA",
         "<r>\r\n<!-- c --><?pi x?><![CDATA[<&>]]><row Mnemonic=\"x\"/>\r\n</r>\r\n<!-- SW -->",
         "x"},
        {"a > in a value and in text", "<r>a > b<row Mnemonic=\"x>y\"/></r>", "x>y"},
    };
    for (const auto& c : cases) {
        Result<Xml_Document> parsed = Parse_Xml(c.bytes, "J1939_Rec_Frames.xml");
        ASSERT_TRUE(parsed) << c.kind << ": " << parsed.error().Describe();
        EXPECT_STREQ(Root(parsed.value()).child("row").attribute("Mnemonic").value(), c.mnemonic)
            << c.kind;
    }
}

// A language file translates the core's messages and the words around the place.
TEST(XmlLoad, TheMessageComesFromTheTextTableInUse) {
    // This source translates only the place pattern and the duplicate-attribute reason and returns
    // an empty text for every other index. The strings are static because Get_Text returns a
    // reference. In the place pattern, %1 to %4 take the file, line, column and reason.
    struct German : Text_Source {
        const std::string& Get_Text(int n) const override {
            static const std::string place = "%1, Zeile %2, Spalte %3: %4";
            static const std::string twice = "das Attribut %1 steht zweimal da";
            static const std::string none;
            return n == core_text::Place_Line_Column.index         ? place
                   : n == core_text::Xml_Duplicate_Attribute.index ? twice
                                                                   : none;
        }
    } german;
    Result<Xml_Document> parsed = Parse_Xml("<r>\n\n<row PGN=\"1\" PGN=\"1\"/></r>", "F.xml");
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().Describe(&german),
              "F.xml, Zeile 3, Spalte 14: das Attribut PGN steht zweimal da");
    EXPECT_EQ(parsed.error().Describe(),
              "F.xml, line 3, column 14: the attribute PGN appears twice in one element; keep one "
              "of them");
}

// A folder is refused with a message that mentions a folder. A FIFO is refused with
// Not_A_Regular_File, which means the file type is checked before the file is opened; otherwise
// this test would hang.
TEST(FileRead, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
    Temp_Folder folder;
    Result<std::string> folder_read = Read_Whole_File(folder.path());
    ASSERT_FALSE(folder_read);
    EXPECT_NE(folder_read.error().message.find("folder"), std::string::npos);
#ifndef _WIN32
    // A named pipe without a writer: opening it would wait for ever.
    const auto fifo = folder / "ParGen.xml";
    // 0600 gives the owner read and write access. ASSERT stops the test if the pipe could not be
    // made, since the load below would then test nothing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Result<Xml_Document> loaded = Load_Xml_File(fifo);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().file, fifo);
    EXPECT_EQ(loaded.error().text.index, core_text::Not_A_Regular_File.index);
#endif
}

} // namespace
} // namespace zr9
