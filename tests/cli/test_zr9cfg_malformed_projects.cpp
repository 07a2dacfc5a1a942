// A thousand configurations, each with one file broken in one of the ways a hand edit or a
// half-copied file breaks XML, built over the banks of a good build: every build is refused
// with the file and the line, and the banks of the good build stay as they were.
#include "cli/zr9cfg_commands.h"
#include "common/file_set.h"
#include "temp_folder.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zr9::test {
namespace {

// Copies the example's four project files and builds them once to get reference banks. Then, in
// each of a thousand trials, it breaks one randomly chosen file with one randomly chosen Breaker,
// builds, and puts the good file back before checking anything. A Breaker edits the XML text in
// place with the shared generator and returns false when the file offers it no place, and that
// trial is skipped. Value_Starts and Positions_Of find the places to break, and the Breakings
// table pairs each breaker with a name used in messages and in the per-kind counts.
const std::array<const char*, 4> Project_File_Names = {
    "ParGen.xml", "OPC_UA_Server.xml", "J1939_Rec_Frames.xml", "J1939_Send_Frames.xml"};
// These are the three outputs a good build writes into the project's bin folder, compared byte for
// byte after every refused build.
const std::array<const char*, 3> Bin_File_Names = {"bank1.bin", "bank2.bin", "banks.crc"};

// Where a value starts: after `="` of an attribute or after the `>` of a start tag that is
// followed by text. Comments are left out: most of what breaks XML elsewhere is allowed there.
std::vector<size_t> Value_Starts(const std::string& xml) {
    std::vector<size_t> starts;
    // For `<a b="7">x</a>` the starts are 6 (the '7', after `="`) and 9 (the 'x', after a '>'
    // followed by text). The final '>' has nothing after it, so it gives no start.
    for (size_t at = 0; at < xml.size(); ++at) {
        // A comment is skipped up to its "-->", so nothing inside it counts, and a comment that
        // never closes ends the scan.
        if (xml.compare(at, 4, "<!--") == 0) {
            at = xml.find("-->", at);
            if (at == std::string::npos)
                break;
            continue;
        }
        if (xml.compare(at, 2, "=\"") == 0)
            starts.push_back(at + 2);
        else if (xml[at] == '>' && at + 1 < xml.size() && xml[at + 1] != '<' &&
                 xml[at + 1] != '\n' && xml[at + 1] != '\r')
            starts.push_back(at + 1);
    }
    return starts;
}

std::vector<size_t> Positions_Of(const std::string& xml, const std::string& what) {
    std::vector<size_t> found;
    // The search resumes one byte past each match, so overlapping occurrences are found too.
    for (size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1))
        found.push_back(at);
    return found;
}

// One way of breaking a file; false when the file offers no place for it.
using Breaker = bool (*)(std::string& xml, std::mt19937& random);

// Draws one element uniformly; from must not be empty.
template <typename T> const T& Pick(const std::vector<T>& from, std::mt19937& random) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
}

// The inserted text is a template argument (a constexpr char array with static storage), so one
// function serves seven entries of Breakings. It goes in front of the first character of a
// randomly picked value.
template <const char* Inserted> bool Insert_Into_A_Value(std::string& xml, std::mt19937& random) {
    const std::vector<size_t> starts = Value_Starts(xml);
    if (starts.empty())
        return false;
    xml.insert(Pick(starts, random), Inserted);
    return true;
}

constexpr char Less_Than[] = "<";
constexpr char Undefined_Entity[] = "&bogus;";
constexpr char Bare_Ampersand[] = "& ";
// "&#1;" refers to U+0001, a character XML 1.0 does not allow even as a reference.
constexpr char Forbidden_Reference[] = "&#1;";
constexpr char Control_Character[] = "\x01";
// 0xFF never occurs in UTF-8; 0xC3 below starts a two-byte sequence that '(' cannot continue.
constexpr char Not_Utf8[] = "\xff";
constexpr char Broken_Utf8[] = "\xc3(";

bool Duplicate_An_Attribute(std::string& xml, std::mt19937& random) {
    std::vector<size_t> attributes;
    // Only attribute values are kept, meaning starts whose preceding byte is the quote of `="`;
    // element text is left out.
    for (size_t start : Value_Starts(xml))
        if (xml[start - 1] == '"')
            attributes.push_back(start);
    if (attributes.empty())
        return false;
    const size_t value = Pick(attributes, random);
    // Walks back from before the '=' to the whitespace ahead of the name. For ` PGN="1"` this
    // copies `PGN="1"` and inserts it with a space right after the closing quote.
    const size_t name = xml.find_last_of(" \t\n", value - 2) + 1;
    const size_t end = xml.find('"', value);
    xml.insert(end + 1, " " + xml.substr(name, end + 1 - name));
    return true;
}

bool Unquote_An_Attribute(std::string& xml, std::mt19937& random) {
    std::vector<size_t> attributes;
    for (size_t start : Value_Starts(xml))
        if (xml[start - 1] == '"')
            attributes.push_back(start - 1);
    if (attributes.empty())
        return false;
    const size_t quote = Pick(attributes, random);
    const size_t closing = xml.find('"', quote + 1);
    // The closing quote is erased first so that the index of the opening quote still holds;
    // erasing in the other order would shift the closing quote left by one.
    xml.erase(closing, 1);
    xml.erase(quote, 1);
    return true;
}

bool Mismatch_An_End_Tag(std::string& xml, std::mt19937& random) {
    const std::vector<size_t> ends = Positions_Of(xml, "</");
    if (ends.empty())
        return false;
    char& first = xml[Pick(ends, random) + 2];
    // Changes the first letter of the end tag's name. Q and R swap, so the letter differs from
    // before even when it already was Q.
    first = first == 'Q' ? 'R' : 'Q';
    return true;
}

bool Cut_Short(std::string& xml, std::mt19937& random) {
    // Anywhere before the root's end tag is complete; a comment may follow it.
    const size_t root_end = xml.rfind("</");
    // A drawn length of 0 gives an empty file, the one case for which the test asks for no line in
    // the message.
    xml.resize(std::uniform_int_distribution<size_t>(0, root_end + 2)(random));
    return true;
}

bool Text_After_The_Root(std::string& xml, std::mt19937&) {
    xml += "trailing";
    return true;
}

bool A_Second_Root(std::string& xml, std::mt19937&) {
    xml += "<second/>";
    return true;
}

bool A_Second_Declaration(std::string& xml, std::mt19937& random) {
    const std::vector<size_t> tags = Positions_Of(xml, "<");
    // The pick only chooses between two places. If it lands on a '<' at offset 0 and there is a
    // second '<', the declaration goes before that second one; otherwise it goes before the last
    // '<'. Either way it does not stand at the start of the file.
    xml.insert(Pick(tags, random) == 0 && tags.size() > 1 ? tags[1] : tags.back(),
               "<?xml version=\"1.0\"?>");
    return true;
}

bool An_Unclosed_Comment(std::string& xml, std::mt19937& random) {
    const std::vector<size_t> tags = Positions_Of(xml, "<");
    // Everything after the insertion point, the root's end tag included, ends up inside a comment
    // that never ends.
    xml.insert(Pick(tags, random), "<!-- never closed ");
    return true;
}

bool A_Tag_Without_Its_End(std::string& xml, std::mt19937& random) {
    const std::vector<size_t> ends = Positions_Of(xml, ">");
    std::vector<size_t> of_tags;
    // A '>' preceded by '-' or '?' ends a comment or a declaration, so only the remaining ones
    // count as tag ends; removing one runs the tag into whatever follows.
    for (size_t end : ends)
        if (end > 0 && xml[end - 1] != '-' && xml[end - 1] != '?')
            of_tags.push_back(end);
    xml.erase(Pick(of_tags, random), 1);
    return true;
}

struct Breaking {
    const char* name;
    Breaker breaker;
};

// There are sixteen kinds, each drawn with equal chance. The check at the end wants each kind
// refused more than 20 times out of 1000 trials, against about 62 expected when every draw
// applies.
const std::vector<Breaking> Breakings = {
    {"'<' in a value", Insert_Into_A_Value<Less_Than>},
    {"an undefined entity", Insert_Into_A_Value<Undefined_Entity>},
    {"a bare '&'", Insert_Into_A_Value<Bare_Ampersand>},
    {"a forbidden character reference", Insert_Into_A_Value<Forbidden_Reference>},
    {"a control character", Insert_Into_A_Value<Control_Character>},
    {"a byte that is not UTF-8", Insert_Into_A_Value<Not_Utf8>},
    {"a broken UTF-8 sequence", Insert_Into_A_Value<Broken_Utf8>},
    {"a duplicate attribute", Duplicate_An_Attribute},
    {"an unquoted attribute", Unquote_An_Attribute},
    {"a mismatched end tag", Mismatch_An_End_Tag},
    {"a file cut short", Cut_Short},
    {"text after the root element", Text_After_The_Root},
    {"a second root element", A_Second_Root},
    {"a second declaration", A_Second_Declaration},
    {"an unclosed comment", An_Unclosed_Comment},
    {"a tag without its '>'", A_Tag_Without_Its_End},
};

// Builds the folder in process and returns the exit code, leaving stderr in errors; stdout is
// dropped.
int Build(const std::filesystem::path& project, std::string& errors) {
    std::ostringstream out, err;
    const int code = Run_Zr9cfg({"build", Utf8_From_Path(project)}, out, err);
    errors = err.str();
    return code;
}

TEST(Malformed_Projects, AThousandAreRefusedAndTheBanksOfTheLastGoodBuildStay) {
    const std::filesystem::path example = std::filesystem::path(ZR9_EXAMPLES_DIR) / "Demo_Truck";
    Temp_Folder project;
    std::array<std::string, 4> good;
    for (size_t file = 0; file < good.size(); ++file) {
        good[file] = Temp_Folder::Read(example / Project_File_Names[file]);
        project.Write(Project_File_Names[file], good[file]);
    }
    std::string errors;
    // The unbroken files must build; their banks are the reference every trial compares against.
    ASSERT_EQ(Build(project.path(), errors), 0) << errors;
    std::array<std::string, 3> banks;
    for (size_t file = 0; file < banks.size(); ++file)
        banks[file] = Temp_Folder::Read(project.path() / "bin" / Bin_File_Names[file]);

    // With a fixed seed every run repeats the same trials, so a trial number in a failure message
    // points to the same file and breakage.
    std::mt19937 random(20261213);
    std::vector<int> refused(Breakings.size());
    for (int trial = 0; trial < 1000; ++trial) {
        const size_t file = std::uniform_int_distribution<size_t>(0, good.size() - 1)(random);
        const size_t kind = std::uniform_int_distribution<size_t>(0, Breakings.size() - 1)(random);
        std::string broken = good[file];
        // A breaker that finds no place returns false, and that trial is neither built nor
        // counted.
        if (!Breakings[kind].breaker(broken, random))
            continue;
        project.Write(Project_File_Names[file], broken);

        const int code = Build(project.path(), errors);
        // The good file goes back before the assertion, so the next trial starts again from four
        // good files.
        project.Write(Project_File_Names[file], good[file]);
        ASSERT_NE(code, 0) << "trial " << trial << ": " << Breakings[kind].name << " in "
                           << Project_File_Names[file] << " was built";
        ++refused[kind];
        // The message names the broken file and, unless it is empty, the place of the fault.
        EXPECT_NE(errors.find(Project_File_Names[file]), std::string::npos) << errors;
        if (!broken.empty()) {
            EXPECT_NE(errors.find("line"), std::string::npos) << errors;
        }
        // A refused build must leave all three bank files exactly as the good build wrote them.
        for (size_t bin = 0; bin < banks.size(); ++bin)
            ASSERT_EQ(Temp_Folder::Read(project.path() / "bin" / Bin_File_Names[bin]), banks[bin])
                << "trial " << trial << " changed " << Bin_File_Names[bin];
    }
    for (size_t kind = 0; kind < Breakings.size(); ++kind)
        EXPECT_GT(refused[kind], 20) << Breakings[kind].name << " was hardly tried";
    // Nothing half-written is left beside the banks.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(project.path() / "bin"))
        ++entries;
    EXPECT_EQ(entries, banks.size());
}

} // namespace
} // namespace zr9::test
