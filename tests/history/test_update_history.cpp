// The history of the images written into devices: entries kept whole, named by their time,
// the last 20 of them, and restores that can be undone.
#include "common/file_set.h"
#include "common/project_files.h"
#include "history/history_texts.h"
#include "history/update_history.h"
#include "temp_folder.h"
#include "text/text_table.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr9 {
namespace {

namespace fs = std::filesystem;
using test::Temp_Folder;
using namespace std::chrono_literals;

// A clock that says what the test says, 2026-12-13 10:20:30 UTC to begin with.
struct Test_Clock {
    // Every test starts at the same time and moves `now` forward itself, which makes the entry
    // names fixed and known.
    std::chrono::system_clock::time_point now =
        std::chrono::sys_days{std::chrono::year{2026} / 12 / 13} + 10h + 20min + 30s;
    // The clock reads `now` through `this` when it is called, so later changes to `now` reach
    // every clock handed out; the Test_Clock must outlive every use of it.
    History_Clock Clock() {
        return [this] { return now; };
    }
};

// These are the length bank1.bin must have and the smallest length bank2.bin may have, as the bank
// dump tests require.
const std::string Bank1(2048, '\x01');
const std::string Bank2(32785, '\x02');

// A configuration folder with the four project files, each holding `tag`.
void Write_Project(const Temp_Folder& project, const std::string& tag) {
    // Each file holds its own name and the tag, so a read-back shows which file it is and which
    // version came back.
    for (const char* name : {ParGen_File_Name, OPC_UA_Server_File_Name, J1939_Rec_Frames_File_Name,
                             J1939_Send_Frames_File_Name})
        project.Write(name, std::string(name) + " " + tag);
}

std::vector<std::string> Names(const fs::path& project_dir) {
    // The names come in the order Read_History lists the entries.
    Result<std::vector<History_Entry>> entries = Read_History(project_dir);
    EXPECT_TRUE(entries) << entries.error().Describe();
    std::vector<std::string> names;
    for (const History_Entry& entry : *entries)
        names.push_back(entry.name);
    return names;
}

// Everything in the history folder, hidden folders included.
std::vector<std::string> Folder_Listing(const fs::path& project_dir) {
    std::vector<std::string> names;
    // directory_iterator gives no fixed order, so the listing is sorted before it is compared.
    for (const fs::directory_entry& item : fs::directory_iterator(History_Folder(project_dir)))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Update_History, AnUpdateKeepsItsBanksTheProjectFilesAndTheAddress) {
    Temp_Folder project;
    Write_Project(project, "v1");
    Test_Clock clock;
    Result<History_Entry> kept =
        Keep_Update(project.path(), "127.0.0.1", Bank1, Bank2, clock.Clock());
    ASSERT_TRUE(kept) << kept.error().Describe();
    // The name is the clock's time with '_' between date and time, '-' between the parts of the
    // time and a trailing Z.
    EXPECT_EQ(kept->name, "2026-12-13_10-20-30Z");
    EXPECT_EQ(kept->folder, project / "bin" / "history" / "2026-12-13_10-20-30Z");

    Result<std::vector<History_Entry>> entries = Read_History(project.path());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    const History_Entry& entry = entries->front();
    EXPECT_EQ(entry.kind, History_Kind::Update);
    EXPECT_EQ(entry.time, "2026-12-13 10:20:30 UTC");
    EXPECT_EQ(entry.device, "127.0.0.1");
    // The project files are listed in this fixed order, ParGen first.
    EXPECT_EQ(entry.project_files,
              (std::vector<std::string>{"ParGen.xml", "OPC_UA_Server.xml", "J1939_Rec_Frames.xml",
                                        "J1939_Send_Frames.xml"}));
    // The CRC-32s of the bytes written, as the record beside a build names them.
    ASSERT_EQ(entry.banks.size(), 2u);
    EXPECT_EQ(entry.banks[0].name, "bank1.bin");
    EXPECT_EQ(entry.banks[0].size, Bank1.size());
    EXPECT_EQ(entry.banks[1].name, "bank2.bin");
    // Each bank file has to agree with the banks record kept beside it in the entry folder.
    for (const History_Bank& bank : entry.banks) {
        const fs::path file = entry.folder / bank.name;
        EXPECT_TRUE(Check_Set_File(file, Temp_Folder::Read(file), Banks_Record_File_Name));
    }
    // The banks must come back byte for byte as written.
    Result<History_Banks> banks = Read_History_Banks(entry);
    ASSERT_TRUE(banks) << banks.error().Describe();
    EXPECT_EQ(banks->bank1, Bank1);
    EXPECT_EQ(banks->bank2, Bank2);
    // The project files are copied into the entry as they were when it was kept.
    EXPECT_EQ(Temp_Folder::Read(entry.folder / "ParGen.xml"), "ParGen.xml v1");
}

// Three entries kept in the same second get the plain name, then -02 and -03; one second later the
// plain name is free again, and all four names sort in the order they were written.
TEST(Update_History, EntriesOfOneSecondGetNamesThatSortInTheirOrder) {
    Temp_Folder project;
    Write_Project(project, "v1");
    Test_Clock clock;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Keep_Update(project.path(), "127.0.0.1", Bank1, Bank2, clock.Clock()));
    clock.now += 1s;
    ASSERT_TRUE(Keep_Update(project.path(), "127.0.0.1", Bank1, Bank2, clock.Clock()));
    EXPECT_EQ(Names(project.path()),
              (std::vector<std::string>{"2026-12-13_10-20-30Z", "2026-12-13_10-20-30Z-02",
                                        "2026-12-13_10-20-30Z-03", "2026-12-13_10-20-31Z"}));
}

// 25 updates one minute apart leave only the 20 newest; the oldest 5 go.
TEST(Update_History, TheLast20AreKept) {
    Temp_Folder project;
    Write_Project(project, "v1");
    Test_Clock clock;
    std::vector<std::string> kept;
    for (int i = 0; i < 25; ++i) {
        Result<History_Entry> entry =
            Keep_Update(project.path(), "127.0.0.1", Bank1, Bank2, clock.Clock());
        ASSERT_TRUE(entry) << entry.error().Describe();
        kept.push_back(entry->name);
        clock.now += 1min;
    }
    // The names returned by the last 20 calls, oldest first.
    const std::vector<std::string> last_20(kept.end() - 20, kept.end());
    EXPECT_EQ(Names(project.path()), last_20);
    // Nothing else is left behind.
    EXPECT_EQ(Folder_Listing(project.path()), last_20);
}

// Replacing ParGen.xml with a directory of the same name makes it impossible to read as a file.
TEST(Update_History, AnEntryIsCompleteOrAbsent) {
    Temp_Folder project;
    Write_Project(project, "v1");
    Test_Clock clock;
    // A project file that cannot be read stops the entry before it is in place.
    fs::remove(project / ParGen_File_Name);
    fs::create_directory(project / ParGen_File_Name);
    // The failed keep leaves no folder at all, not even its temporary one.
    EXPECT_FALSE(Keep_Update(project.path(), "127.0.0.1", Bank1, Bank2, clock.Clock()));
    EXPECT_TRUE(Names(project.path()).empty());
    EXPECT_TRUE(Folder_Listing(project.path()).empty());

    // What a write killed half way leaves (its temporary folder) and a folder that is no entry
    // are not listed; the next entry removes the first and leaves the second alone.
    fs::remove(project / ParGen_File_Name);
    // A leftover temporary folder like this one is what an interrupted keep leaves behind; its
    // name starts with ".tmp-".
    project.Write("bin/history/.tmp-2026-12-13_10-20-30Z-1-0/bank1.bin", Bank1);
    // A folder whose name is not an entry name is kept and is never listed as an entry.
    project.Write("bin/history/notes/readme.txt", "mine");
    EXPECT_TRUE(Names(project.path()).empty());
    // The next successful keep clears the leftover temporary folder, as the listing below shows.
    ASSERT_TRUE(Keep_Update(project.path(), "127.0.0.1", Bank1, Bank2, clock.Clock()));
    EXPECT_EQ(Folder_Listing(project.path()),
              (std::vector<std::string>{"2026-12-13_10-20-30Z", "notes"}));
    // A missing project file is not kept, and comes back missing.
    EXPECT_EQ(Read_History(project.path())->front().project_files.size(), 3u);
}

// Four updates one second apart go to two addresses in turn, and then a restore adds a fifth
// entry; the newest update to each address is still found, so the restore's own entry is not
// counted as one.
TEST(Update_History, TheLastUpdateToAnAddress) {
    Temp_Folder project;
    Write_Project(project, "v1");
    Test_Clock clock;
    for (const char* device : {"127.0.0.1", "127.0.0.2", "127.0.0.1", "127.0.0.2"}) {
        ASSERT_TRUE(Keep_Update(project.path(), device, Bank1, Bank2, clock.Clock()));
        clock.now += 1s;
    }
    // The restore happens after four one-second steps, so its entry is newer than every update.
    ASSERT_TRUE(Restore_History_Entry(project.path(), "2026-12-13_10-20-30Z", clock.Clock()));
    Result<std::vector<History_Entry>> entries = Read_History(project.path());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 5u);
    EXPECT_EQ(Last_Update_To(*entries, "127.0.0.1")->name, "2026-12-13_10-20-32Z");
    EXPECT_EQ(Last_Update_To(*entries, "127.0.0.2")->name, "2026-12-13_10-20-33Z");
    // An address that was never written gives no entry.
    EXPECT_FALSE(Last_Update_To(*entries, "127.0.0.3"));
}

TEST(Update_History, ARestoreBringsTheFilesBackAndIsItselfUndone) {
    Temp_Folder project;
    Write_Project(project, "v1");
    Test_Clock clock;
    ASSERT_TRUE(Keep_Update(project.path(), "127.0.0.1", Bank1, Bank2, clock.Clock()));
    // The configuration goes on: other files, and one list removed.
    Write_Project(project, "v2");
    fs::remove(project / J1939_Send_Frames_File_Name);
    // Moving the clock one hour gives the restore's entry a name of its own, one hour after the
    // first.
    clock.now += 1h;

    // The restore keeps the current files as a Before_Restore entry before writing the old ones
    // back, so it can be undone.
    Result<Restore_Outcome> restored =
        Restore_History_Entry(project.path(), "2026-12-13_10-20-30Z", clock.Clock());
    ASSERT_TRUE(restored) << restored.error().Describe();
    for (const char* name : {ParGen_File_Name, OPC_UA_Server_File_Name, J1939_Rec_Frames_File_Name,
                             J1939_Send_Frames_File_Name})
        EXPECT_EQ(Temp_Folder::Read(project / name), std::string(name) + " v1");
    // Restored as one set, with the record of the set.
    EXPECT_TRUE(Check_Set_File(project / ParGen_File_Name, "ParGen.xml v1",
                               fs::path("bin") / Restore_Record_File_Name));
    EXPECT_EQ(restored->kept.name, "2026-12-13_11-20-30Z");
    EXPECT_EQ(restored->kept.kind, History_Kind::Before_Restore);
    EXPECT_EQ(restored->kept.restored, "2026-12-13_10-20-30Z");
    // The restored entry has all four files, so no project file had to be deleted.
    EXPECT_TRUE(restored->removed.empty());

    // Restoring the entry the restore kept undoes it, the removed list included.
    clock.now += 1min;
    // This entry was kept when the send list was already gone, so restoring it deletes that file
    // again and reports it in `removed`.
    Result<Restore_Outcome> undone =
        Restore_History_Entry(project.path(), restored->kept.name, clock.Clock());
    ASSERT_TRUE(undone) << undone.error().Describe();
    EXPECT_EQ(Temp_Folder::Read(project / ParGen_File_Name), "ParGen.xml v2");
    EXPECT_FALSE(fs::exists(project / J1939_Send_Frames_File_Name));
    EXPECT_EQ(undone->removed, std::vector<std::string>{"J1939_Send_Frames.xml"});
    // The undo keeps an entry of its own, one minute after the restore's, so the history now holds
    // three entries.
    EXPECT_EQ(Names(project.path()),
              (std::vector<std::string>{"2026-12-13_10-20-30Z", "2026-12-13_11-20-30Z",
                                        "2026-12-13_11-21-30Z"}));
}

TEST(Update_History, RestoringAnEntryThatIsNotThereChangesNothing) {
    Temp_Folder project;
    Write_Project(project, "v1");
    Test_Clock clock;
    ASSERT_TRUE(Keep_Update(project.path(), "127.0.0.1", Bank1, Bank2, clock.Clock()));
    // The name follows the entry naming format but no entry has it, so the restore fails before
    // anything is changed.
    Result<Restore_Outcome> restored =
        Restore_History_Entry(project.path(), "2026-01-01_00-00-00Z", clock.Clock());
    ASSERT_FALSE(restored);
    // The error refers to the No_Entry text of the table, and its message includes the name that
    // was asked for.
    EXPECT_EQ(restored.error().text.index, history_text::No_Entry.index);
    EXPECT_EQ(restored.error().message, "there is no history entry 2026-01-01_00-00-00Z");
    EXPECT_EQ(Names(project.path()), std::vector<std::string>{"2026-12-13_10-20-30Z"});
}

// Each history message has an index from 4020 to 4059, and its English text must equal the table's
// default text for that index.
TEST(Update_History, ItsMessagesAreTextsOfTheTable) {
    for (const Table_Text& text : {history_text::No_Entry, history_text::No_Free_Name}) {
        EXPECT_GE(text.index, 4020);
        EXPECT_LE(text.index, 4059);
        EXPECT_EQ(Default_Text(text.index), text.english) << text.index;
    }
}

} // namespace
} // namespace zr9
