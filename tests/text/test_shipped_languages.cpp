// The language files shipped in LANGUAGE: each reads whole, translates every text the program
// shows, keeps the placeholders of each English default and comes with its flag. A failure
// names the file and the entries, so that texts added later show up as a list to translate.
#include "common/atomic_file.h"
#include "common/utf8_path.h"
#include "text/lng_file_writer.h"
#include "text/text_table.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zr9 {
namespace {

namespace fs = std::filesystem;

const fs::path Language_Dir = Path_From_Utf8(ZR9_LANGUAGE_DIR);

std::vector<fs::path> Shipped_Files(std::string_view extension) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(Language_Dir))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path());
    return files;
}

// "%d" and "%s" are filled in order, so their sequence must stay; "%1".."%9" by number, so each
// must stay, in any order. Written as "%d%s / %1%2".
std::string Placeholders_Of(std::string_view text) {
    std::string in_order;
    std::multiset<char> numbered;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        const char mark = text[i + 1];
        if (mark == 'd' || mark == 's')
            in_order += std::string("%") + mark;
        else if (mark >= '1' && mark <= '9')
            numbered.insert(mark);
    }
    std::string marks = in_order + " /";
    for (char mark : numbered)
        marks += std::string(" %") + mark;
    return marks;
}

std::string Listed(const std::vector<int>& entries) {
    std::ostringstream out;
    for (size_t i = 0; i < entries.size(); ++i)
        out << (i ? ", " : "") << entries[i];
    return out.str();
}

const std::vector<std::string> Shipped_Languages = {"English", "Italiano", "Deutsch", "Français",
                                                    "Español"};

TEST(Shipped_Languages, EveryLanguageAndItsFlagAreThere) {
    for (const std::string& language : Shipped_Languages) {
        EXPECT_TRUE(fs::is_regular_file(Language_Dir / Path_From_Utf8(language + ".lng")))
            << language;
        EXPECT_TRUE(fs::is_regular_file(Language_Dir / Path_From_Utf8(language + ".bmp")))
            << language;
    }
    EXPECT_TRUE(fs::is_regular_file(Language_Dir / "DefaultFlag.bmp"));
    // The flags are 24-bit BMP pictures of 48 x 48, the size of the language page's pictures.
    for (const fs::path& flag : Shipped_Files(".bmp")) {
        const Result<std::string> bytes = Read_Whole_File(flag);
        ASSERT_TRUE(bytes.ok()) << bytes.error().Describe();
        ASSERT_GE(bytes->size(), 54u) << Utf8_From_Path(flag);
        auto word = [&](size_t at) {
            return static_cast<uint8_t>((*bytes)[at]) | static_cast<uint8_t>((*bytes)[at + 1]) << 8;
        };
        EXPECT_EQ(bytes->substr(0, 2), "BM") << Utf8_From_Path(flag);
        EXPECT_EQ(word(18), 48) << Utf8_From_Path(flag);
        EXPECT_EQ(word(22), 48) << Utf8_From_Path(flag);
    }
}

TEST(Shipped_Languages, EachFileTranslatesEveryTextAndKeepsItsPlaceholders) {
    const std::vector<fs::path> files = Shipped_Files(".lng");
    ASSERT_EQ(files.size(), Shipped_Languages.size());
    for (const fs::path& file : files) {
        const std::string name = Utf8_From_Path(file.filename());
        const Result<std::string> bytes = Read_Whole_File(file);
        ASSERT_TRUE(bytes.ok()) << bytes.error().Describe();
        EXPECT_TRUE(bytes->starts_with("\xEF\xBB\xBF")) << name << " is not UTF-8 with a BOM";

        Text_Table table;
        const Lng_Report report = table.Apply_Lng_Text(*bytes);
        for (const Lng_Report::Rejected_Line& line : report.rejected)
            ADD_FAILURE() << name << ", line " << line.line << " is skipped: " << line.text;

        std::vector<int> reserved;
        std::map<int, int> set_count;
        for (int n : report.set_entries) {
            if (!Has_Default_Text(n))
                reserved.push_back(n);
            ++set_count[n];
        }
        EXPECT_TRUE(reserved.empty())
            << name << " sets entries that the program never shows: " << Listed(reserved);
        std::vector<int> twice;
        for (const auto& [n, count] : set_count)
            if (count > 1)
                twice.push_back(n);
        EXPECT_TRUE(twice.empty())
            << name << " sets these entries more than once: " << Listed(twice);

        const std::vector<int> missing = Untranslated_Entries(report);
        EXPECT_TRUE(missing.empty())
            << name << " leaves these entries in English (zr9cfg texts --missing lists them "
            << "with their English): " << Listed(missing);

        for (int n = 0; n < Text_Count; ++n) {
            if (!Has_Default_Text(n))
                continue;
            EXPECT_EQ(Placeholders_Of(table.Get_Text(n)), Placeholders_Of(Default_Text(n)))
                << name << ", entry " << n << ": the placeholders differ from the English \""
                << Default_Text(n) << "\": \"" << table.Get_Text(n) << "\"";
        }
    }
}

// English.lng is the translator's template; after new texts it is written again with
// zr9cfg texts --template > LANGUAGE/English.lng.
TEST(Shipped_Languages, EnglishIsTheTranslatorsTemplate) {
    const Result<std::string> english = Read_Whole_File(Language_Dir / "English.lng");
    ASSERT_TRUE(english.ok()) << english.error().Describe();
    EXPECT_TRUE(*english == Format_Translation_Template())
        << "LANGUAGE/English.lng is not the template of the texts the program shows: write it "
           "again with zr9cfg texts --template > LANGUAGE/English.lng";
}

} // namespace
} // namespace zr9
