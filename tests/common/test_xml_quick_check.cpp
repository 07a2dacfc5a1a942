// The quick look may only ever say "well-formed" about what expat's full check takes; it may
// be unsure of anything.
#include "common/xml_file.h"
#include "common/xml_quick_check.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace zr9 {
namespace {

struct Quick_Case {
    const char* name;
    const char* xml;
    bool plain;
};

class Quick_Look : public testing::TestWithParam<Quick_Case> {};

// A comment after the document changes nothing of what it is, but leaves the quick look more
// than 64 bytes after every place in it: each case is looked at both ways, byte by byte near
// the end and in blocks elsewhere.
std::string With_Room_After(std::string_view xml) {
    return std::string(xml) + "<!--" + std::string(100, '.') + "-->";
}

TEST_P(Quick_Look, TakesPlainDocumentsAndLeavesTheRestToExpat) {
    const Quick_Case& c = GetParam();
    for (const std::string& xml : {std::string(c.xml), With_Room_After(c.xml)}) {
        SCOPED_TRACE(xml);
        EXPECT_EQ(Is_Plainly_Well_Formed(xml), c.plain);
        if (c.plain)
            EXPECT_TRUE(Check_Well_Formed(xml, "case.xml"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Quick_Look,
    testing::Values(
        Quick_Case{"Rows", "<list><row a=\"1\" b='2'/><row a=\"3\" b=\"4\"></row></list>", true},
        Quick_Case{"CommentsAndBlanksAround", " <!-- x - y -->\n<a>t</a>\r\n<!---->", true},
        Quick_Case{"NamedReferences", "<a v=\"&lt;&amp;&quot;\">&gt;&apos;</a>", true},
        Quick_Case{"Utf8Text", "<a n=\"\xC3\xA4\xE2\x82\xAC\">\xF0\x9F\x98\x80</a>", true},
        Quick_Case{"BlanksInTags", "<a\n x = \"1\"\t/>", true},
        Quick_Case{"SlashApartFromGreaterThan", "<a x=\"1\"/ >", false},
        Quick_Case{"EndTagWithBlank", "<a></a >", true},
        Quick_Case{"DuplicateAttribute", "<a x=\"1\" x=\"2\"/>", false},
        Quick_Case{"DuplicateAfterARowLikeIt", "<l><r x=\"1\" y=\"2\"/><r x=\"1\" x=\"2\"/></l>",
                   false},
        Quick_Case{"AttributesRunTogether", "<a x=\"1\"y=\"2\"/>", false},
        Quick_Case{"UnquotedValue", "<a x=1/>", false},
        Quick_Case{"LessThanInValue", "<a x=\"<\"/>", false},
        Quick_Case{"MismatchedEndTag", "<a><b></a></b>", false},
        Quick_Case{"Unclosed", "<a><b/>", false}, Quick_Case{"SecondRoot", "<a/><b/>", false},
        Quick_Case{"TextAfterRoot", "<a/>x", false}, Quick_Case{"TextBeforeRoot", "x<a/>", false},
        Quick_Case{"Empty", "", false}, Quick_Case{"UnknownEntity", "<a>&nbsp;</a>", false},
        Quick_Case{"BareAmpersand", "<a>&</a>", false},
        Quick_Case{"CharacterReference", "<a>&#65;</a>", false},
        Quick_Case{"CdataEndInText", "<a>]]></a>", false},
        Quick_Case{"DoubleHyphenInComment", "<a><!-- a -- b --></a>", false},
        Quick_Case{"CommentEndingInHyphen", "<a><!-- a ---></a>", false},
        Quick_Case{"ControlCharacter", "<a>\x01</a>", false},
        Quick_Case{"BrokenUtf8", "<a>\xC3</a>", false},
        Quick_Case{"Surrogate", "<a>\xED\xA0\x80</a>", false},
        Quick_Case{"NotACharacter", "<a>\xEF\xBF\xBF</a>", false},
        Quick_Case{"Declaration", "<?xml version=\"1.0\"?><a/>", false},
        Quick_Case{"DocumentType", "<!DOCTYPE a><a/>", false},
        Quick_Case{"Cdata", "<a><![CDATA[x]]></a>", false},
        Quick_Case{"NonAsciiName", "<\xC3\xA4/>", false},
        Quick_Case{"NameStartingWithDigit", "<1a/>", false},
        // A row whose attributes repeat the row before it, byte for byte up to the values.
        Quick_Case{"RowsAlike", "<l><r a=\"1\" b='2'/><r a=\"3\" b='4'/></l>", true},
        Quick_Case{"RowAlikeWithReferences",
                   "<l><r a=\"1\" b=\"2\"/><r a=\"&amp;x\" b=\"&lt;&gt;\"/></l>", true},
        Quick_Case{"RowAlikeWithOtherQuoteAndLetters",
                   "<l><r a=\"1\"/><r a=\"it's \xC3\xA4\t\"/></l>", true},
        Quick_Case{"RowAlikeWithLessThan", "<l><r a=\"1\"/><r a=\"<\"/></l>", false},
        Quick_Case{"RowAlikeWithBareAmpersand", "<l><r a=\"1\"/><r a=\"a&b\"/></l>", false},
        Quick_Case{"RowAlikeWithControl", "<l><r a=\"1\"/><r a=\"\x01\"/></l>", false},
        Quick_Case{"RowAlikeWithBrokenUtf8", "<l><r a=\"1\"/><r a=\"\xC3(\"/></l>", false},
        Quick_Case{"RowAlikeUnclosedValue", "<l><r a=\"1\"/><r a=\"2/></l>", false},
        Quick_Case{"RowAlikeThenDuplicate", "<l><r a=\"1\" b=\"2\"/><r a=\"1\" a=\"2\"/></l>",
                   false},
        Quick_Case{"RowAlikeWithOneMore", "<l><r a=\"1\"/><r a=\"1\" a=\"2\"/></l>", false},
        Quick_Case{
            "LongValuesAlike",
            "<l><r v=\"0123456789012345678901234567890123456789012345678901234567890123456789"
            "0123456789\" w=\"1\"/><r v=\"01234567890123456789012345678901234567890123456"
            "7890123456789012345678901234567890123&amp;4567\" w=\"2\"/></l>",
            true},
        Quick_Case{"LongNamesAlike",
                   "<l><r a_name_longer_than_thirty_two_bytes=\"1\" "
                   "b_name_longer_than_thirty_two_bytes_too=\"2\"/><r "
                   "a_name_longer_than_thirty_two_bytes=\"3\" "
                   "b_name_longer_than_thirty_two_bytes_too=\"4\"/></l>",
                   true},
        Quick_Case{"LongNamesAlikeThenDuplicate",
                   "<l><r a_name_longer_than_thirty_two_bytes=\"1\" "
                   "b_name_longer_than_thirty_two_bytes_too=\"2\"/><r "
                   "a_name_longer_than_thirty_two_bytes=\"3\" "
                   "a_name_longer_than_thirty_two_bytes=\"4\"/></l>",
                   false}),
    [](const testing::TestParamInfo<Quick_Case>& info) { return std::string(info.param.name); });

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Documents near the program's own: the example's files with a few bytes changed, inserted,
// removed or repeated. Whatever the quick look takes of them, expat must take too.
TEST(Quick_Look, NeverTakesWhatExpatRefuses) {
    const std::filesystem::path example = std::filesystem::path(ZR9_EXAMPLES_DIR) / "Demo_Truck";
    std::vector<std::string> seeds;
    for (const char* name :
         {"ParGen.xml", "OPC_UA_Server.xml", "J1939_Rec_Frames.xml", "J1939_Send_Frames.xml"})
        seeds.push_back(Read(example / name));
    const std::string alphabet =
        std::string("<>/!-?&;=\"' \t\r\nab]x[:\x80\xC3\xA4\xEF\xBF\xBE") + '\0' + "CDATA";
    std::mt19937 random(15);
    auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
    int taken = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string xml = seeds[below(seeds.size())];
        for (size_t edits = 1 + below(3); edits > 0; --edits) {
            const size_t at = below(xml.size());
            const char c = alphabet[below(alphabet.size())];
            switch (below(4)) {
            case 0:
                xml[at] = c;
                break;
            case 1:
                xml.insert(xml.begin() + static_cast<ptrdiff_t>(at), c);
                break;
            case 2:
                xml.erase(at, 1 + below(3));
                break;
            default:
                xml.insert(at, xml.substr(below(xml.size()), 1 + below(8)));
                break;
            }
            if (xml.empty())
                xml = "<";
        }
        if (Is_Plainly_Well_Formed(xml)) {
            ++taken;
            ASSERT_TRUE(Check_Well_Formed(xml, "mutant.xml")) << xml;
        }
    }
    EXPECT_GT(taken, 0); // the comparison must have had something to compare
}

// What the builder reads of a list: the root, two levels of elements with their parents, and
// the attributes as they stand between the quotes.
TEST(Shallow_Tree, KeepsTwoLevelsBelowTheRootWithTheirAttributes) {
    Shallow_Tree tree;
    ASSERT_TRUE(Read_Plain_Shallow_Tree(
        R"(<List a="1"><rows n='x"y'><row PGN="65262" SA=""/>text<!--c--><row><deep q="1"/></row>)"
        R"(</rows><last b="é"/></List><!--after-->)",
        tree));
    EXPECT_EQ(tree.root, "List");
    ASSERT_EQ(tree.elements.size(), 4u); // the root's own attribute and "deep" are not kept
    const struct {
        std::string_view name;
        int level;
        uint32_t parent;
        std::vector<std::pair<std::string_view, std::string_view>> attributes;
    } expected[] = {{"rows", 1, 0, {{"n", "x\"y"}}},
                    {"row", 2, 0, {{"PGN", "65262"}, {"SA", ""}}},
                    {"row", 2, 0, {}},
                    {"last", 1, 0, {{"b", "é"}}}};
    for (size_t i = 0; i < tree.elements.size(); ++i) {
        SCOPED_TRACE(i);
        const Shallow_Tree::Element& element = tree.elements[i];
        EXPECT_EQ(element.name, expected[i].name);
        EXPECT_EQ(element.level, expected[i].level);
        if (element.level == 2)
            EXPECT_EQ(element.parent, expected[i].parent);
        const auto attributes = tree.Attributes_Of(element);
        ASSERT_EQ(attributes.size(), expected[i].attributes.size());
        for (size_t a = 0; a < attributes.size(); ++a) {
            EXPECT_EQ(attributes[a].name, expected[i].attributes[a].first);
            EXPECT_EQ(attributes[a].value, expected[i].attributes[a].second);
        }
    }
}

// Rows alike take their values in blocks of bytes: values of every length up to past a block,
// with other quotes and letters beyond ASCII, end where their quotes do.
TEST(Shallow_Tree, KeepsTheValuesOfRowsAlike) {
    std::string xml = "<L>";
    std::vector<std::pair<std::string, std::string>> values;
    for (size_t length = 0; length < 140; ++length) {
        std::string a(length, 'v'), b = std::to_string(length);
        if (length % 3 == 1)
            a.replace(length / 2, 1, "'");
        if (length % 5 == 2)
            b += "\xC3\xA9";
        xml += "<row a=\"" + a + "\" b=\"" + b + "\"/>";
        values.emplace_back(a, b);
    }
    xml += "</L>";
    Shallow_Tree tree;
    ASSERT_TRUE(Read_Plain_Shallow_Tree(xml, tree));
    ASSERT_EQ(tree.elements.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const auto attributes = tree.Attributes_Of(tree.elements[i]);
        ASSERT_EQ(attributes.size(), 2u);
        EXPECT_EQ(attributes[0].name, "a");
        EXPECT_EQ(attributes[0].value, values[i].first);
        EXPECT_EQ(attributes[1].name, "b");
        EXPECT_EQ(attributes[1].value, values[i].second);
    }
}

// Rows named alike point at the first of their run; any other element, kept or not, between
// them starts a new run, and so does a row that names its attributes in another order.
TEST(Shallow_Tree, TellsTheRunsOfRowsNamedAlike) {
    Shallow_Tree tree;
    ASSERT_TRUE(Read_Plain_Shallow_Tree(R"(<L><r a="1" b="2"/><r a="3"  b="4"/><r b="5" a="6"/>)"
                                        R"(<r b="7" a="8"><x><d/></x></r><r b="9" a="0"/><r/><s/>)"
                                        R"(<r b="" a="" c=""/></L>)",
                                        tree));
    std::vector<uint32_t> runs;
    for (const Shallow_Tree::Element& element : tree.elements)
        runs.push_back(element.same_names_as);
    EXPECT_EQ(runs, (std::vector<uint32_t>{0, 0, 2, 2, 4, 5, 6, 6, 8}));
}

// Where a reader would change what the bytes say, or the first node is not the root, the
// tree is not taken, and neither where the quick look is unsure.
TEST(Shallow_Tree, IsNotTakenWhereAReaderWouldSeeOtherwise) {
    const struct {
        const char* what;
        std::string_view xml;
        bool taken;
    } cases[] = {
        {"plain", R"(<L><row a="1"/></L>)", true},
        {"a reference in a kept value", R"(<L><row a="&amp;"/></L>)", false},
        {"a tab in a kept value", "<L><row a=\"\t\"/></L>", false},
        {"a line break in a kept value", "<L><row a=\"1\n\"/></L>", false},
        {"a reference in a row like the one before", R"(<L><row a="1"/><row a="&amp;"/></L>)",
         false},
        {"a tab in a row like the one before", "<L><row a=\"1\"/><row a=\"\t\"/></L>", false},
        {"a reference deeper down", R"(<L><a><b><c v="&amp;"/></b></a></L>)", true},
        {"a reference in text", R"(<L><row a="1">&amp;</row></L>)", true},
        {"a comment before the root", R"(<!--c--><L/>)", false},
        {"blanks before the root", " \n<L/>", true},
        {"a declaration (expat's)", R"(<?xml version="1.0"?><L/>)", false},
        {"not well-formed", R"(<L><row a="1" a="2"/></L>)", false},
    };
    Shallow_Tree tree;
    for (const auto& c : cases) {
        EXPECT_EQ(Read_Plain_Shallow_Tree(c.xml, tree), c.taken) << c.what;
        EXPECT_EQ(Read_Plain_Shallow_Tree(With_Room_After(c.xml), tree), c.taken) << c.what;
    }
}

} // namespace
} // namespace zr9
