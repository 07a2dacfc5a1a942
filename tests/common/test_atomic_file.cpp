/*
 * Checks Write_File_Atomically and Read_Whole_File against real files in a temporary folder. The
 * write tests require the exact bytes, whole replacement of an old file, and a failing Status that
 * names the target and leaves the folder as it was. They also require that the next write of a
 * file removes stale temporaries carrying that file's name. Names_In lists a folder's entries in
 * sorted order, so any leftover shows up in a failure message. The read test covers NUL, CR and
 * 0xFF bytes, an empty file, and failure on a missing file and on a folder.
 */
#include "common/atomic_file.h"
#include "temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr9 {
namespace {

namespace fs = std::filesystem;
using test::Temp_Folder;

// Every name in the folder, so that a leftover temporary file shows up in a failure message.
std::vector<std::string> Names_In(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, WritesTheBytesExactly) {
    Temp_Folder folder;
    std::string all_bytes;
    // All 256 byte values, so no byte is altered or treated as an end.
    for (int i = 0; i < 256; ++i)
        all_bytes += static_cast<char>(i);
    // The cases are an empty file, embedded NULs with "\r\n" and a lone '\n' that text mode would
    // translate, every byte value, and more than 3 MiB followed by every byte value.
    const std::string cases[] = {
        "",
        std::string("a\0b\r\n\n\xFF\0", 8),
        all_bytes,
        std::string(3 * 1024 * 1024 + 7, '\x5A') + all_bytes,
    };
    for (const std::string& bytes : cases) {
        // Every case writes the same file, so each later case also replaces the previous contents.
        fs::path file = folder / "Data.bin";
        Status written = Write_File_Atomically(file, bytes);
        ASSERT_TRUE(written) << written.error().Describe();
        EXPECT_EQ(Temp_Folder::Read(file), bytes) << "size " << bytes.size();
        // Only the target is left after each write.
        EXPECT_EQ(Names_In(folder.path()), std::vector<std::string>{"Data.bin"});
    }
}

TEST(AtomicFile, ReplacesAnExistingFileWhole) {
    Temp_Folder folder;
    fs::path file = folder.Write("ParGen.xml", std::string(4096, 'o'));
    ASSERT_TRUE(Write_File_Atomically(file, "new"));
    EXPECT_EQ(Temp_Folder::Read(file), "new");
    EXPECT_EQ(Names_In(folder.path()), std::vector<std::string>{"ParGen.xml"});
}

TEST(AtomicFile, AFailureNamesTheFileAndLeavesEverythingAsItWas) {
    Temp_Folder folder;
    folder.Write("Taken/keep.txt", "kept");
    folder.Write("Plain.txt", "plain");
    const struct {
        const char* label;
        fs::path target;
    } cases[] = {
        {"target is a folder", folder / "Taken"},
        {"folder is missing", folder / "Missing" / "ParGen.xml"},
        {"folder is a file", folder / "Plain.txt" / "ParGen.xml"},
    };
    for (const auto& c : cases) {
        // No file can be made at any of these targets: one is a folder, one has a missing folder,
        // and one has a plain file as its folder.
        Status written = Write_File_Atomically(c.target, "bytes");
        ASSERT_FALSE(written) << c.label;
        // The error's file must be exactly the requested target.
        EXPECT_EQ(written.error().file, c.target) << c.label;
        EXPECT_NE(written.error().Describe().find(c.target.string()), std::string::npos)
            << c.label << ": " << written.error().Describe();
    }
    // Afterwards the folder holds only what was there before.
    EXPECT_EQ(Names_In(folder.path()), (std::vector<std::string>{"Plain.txt", "Taken"}));
    EXPECT_EQ(Names_In(folder / "Taken"), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(Temp_Folder::Read(folder / "Taken" / "keep.txt"), "kept");
    EXPECT_EQ(Temp_Folder::Read(folder / "Plain.txt"), "plain");
}

// A write killed between its temporary file and the rename leaves the temporary file; the
// next write of the same file removes it, and nothing else.
TEST(AtomicFile, TheNextWriteRemovesTemporaryFilesAKilledWriteLeft) {
    Temp_Folder folder;
    // Stale names are '.', the target's name, ".tmp-", and then two numbers joined by '-'.
    const std::vector<std::string> stale = {".Ethernet_Update.xml.tmp-4242-0",
                                            ".Ethernet_Update.xml.tmp-1-17"};
    // Each of these breaks that pattern in one way: a tail that is not numeric, a missing second
    // number, another target's name, no leading dot, or a different suffix.
    const std::vector<std::string> kept = {
        ".Ethernet_Update.xml.tmp-notes", ".Ethernet_Update.xml.tmp-1-", ".ParGen.xml.tmp-1-0",
        "Ethernet_Update.xml.tmp-1-0", ".Ethernet_Update.xml.bak"};
    for (const auto& name : stale)
        folder.Write(name, "half a job");
    for (const auto& name : kept)
        folder.Write(name, "not ours");

    ASSERT_TRUE(Write_File_Atomically(folder / "Ethernet_Update.xml", "<Ethernet_Update/>"));
    for (const auto& name : stale)
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_EQ(Temp_Folder::Read(folder / "Ethernet_Update.xml"), "<Ethernet_Update/>");
}

TEST(AtomicFileRead, ReadsEveryByteOrNamesTheFileItCannotRead) {
    Temp_Folder folder;
    const std::string bytes("x\0\r\n\xFF", 5);
    fs::path file = folder.Write("Data.bin", bytes);
    Result<std::string> read = Read_Whole_File(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value(), bytes);

    Result<std::string> empty = Read_Whole_File(folder.Write("Empty.bin", ""));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.value(), "");

    // A missing file and a folder both fail, and each error names the path it was given.
    for (const fs::path& unreadable : {folder / "Missing.bin", folder.path()}) {
        Result<std::string> failed = Read_Whole_File(unreadable);
        ASSERT_FALSE(failed) << unreadable;
        EXPECT_EQ(failed.error().file, unreadable);
    }
}

} // namespace
} // namespace zr9
