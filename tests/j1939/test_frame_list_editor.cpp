/*
 * Tests Frame_List_Editor for each list kind: loading and saving, validation through
 * Controllo_Dati, and the row operations delete, insert, copy, paste and edit within rows 1 to
 * 512. Open_Full_List loads a 512-row file written by Rows_File into the fixture's Temp_Folder, so
 * rows can be followed by their PGN text as they move. Copying goes into a Row_Clipboard owned by
 * the caller, Do_Copy reports whether this editor has copied a row since its last Load, and
 * Check_Paste classifies a paste as ready, needing confirmation, refused or lacking a copy.
 */
#include "frame_rows.h"
#include "j1939/frame_list_common.h"
#include "temp_folder.h"
#include "text/text_table.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace zr9 {
namespace {

namespace fs = std::filesystem;
using test::Cells_Of;
using test::List;
using test::List_Name;
using test::Lists;
using test::Row_Cells;
using test::Rows_File;
using test::Temp_Folder;

// What an inserted or emptied row must hold: no text in any cell, not even "N" in its check boxes.
const Row_Cells Empty_Row{};

class Frame_List_Editing : public testing::TestWithParam<List> {
protected:
    // An editor opened on a full list: row r holds PGN r.
    Frame_List_Editor Open_Full_List() {
        // The file stays in folder_ under the list's name, so a later Load can reopen it by that
        // path.
        const fs::path file = folder_.Write(GetParam().file_name, Rows_File(GetParam(), 512));
        Frame_List_Editor editor(GetParam().kind());
        EXPECT_TRUE(editor.Load(file).ok());
        return editor;
    }
    // The PGN column index differs between list kinds, so it comes from the parameter's
    // pgn_column.
    std::string Pgn(const Frame_List_Editor& editor, int row) const {
        return editor.Table().Text(row, GetParam().pgn_column);
    }

    Temp_Folder folder_;
};

TEST_P(Frame_List_Editing, OpenChecksAndSavesAsItsList) {
    Frame_List_Editor editor = Open_Full_List();
    // The expected message differs per list and is carried by only_pgn_error.
    EXPECT_EQ(editor.Controllo_Dati(Text_Table()), GetParam().only_pgn_error);

    const fs::path saved = folder_ / "saved.xml";
    ASSERT_TRUE(editor.Save(saved).ok());
    // The saved file must begin with the root element of the editor's own list kind.
    EXPECT_TRUE(Temp_Folder::Read(saved).starts_with("<" + std::string(editor.Kind().root) + ">"));
}

TEST_P(Frame_List_Editing, DeleteAsksOnlyForARowOfTheList) {
    const Frame_List_Editor editor(GetParam().kind());
    const Text_Table texts;
    EXPECT_EQ(editor.Delete_Question(1, texts), "Are you sure to delete the Row number 1");
    EXPECT_EQ(editor.Delete_Question(512, texts), "Are you sure to delete the Row number 512");
    // Rows 0 and 513 fall outside 1 to 512, so no question is asked.
    EXPECT_EQ(editor.Delete_Question(0, texts), std::nullopt);
    EXPECT_EQ(editor.Delete_Question(513, texts), std::nullopt);
}

TEST_P(Frame_List_Editing, DeleteMovesTheRowsBelowUpAndEmptiesTheLast) {
    Frame_List_Editor editor = Open_Full_List();
    // After deleting row 5, row 5 holds old row 6, row 511 holds old row 512, and row 512 is
    // empty.
    editor.Row_Delete(5);
    EXPECT_EQ(Pgn(editor, 4), "4");
    EXPECT_EQ(Pgn(editor, 5), "6");
    EXPECT_EQ(Pgn(editor, 511), "512");
    EXPECT_EQ(Cells_Of(editor.Table(), 512), Empty_Row);

    editor.Row_Delete(512);
    EXPECT_EQ(Pgn(editor, 511), "512") << "deleting the last row empties it only";
    EXPECT_EQ(Cells_Of(editor.Table(), 512), Empty_Row);
}

TEST_P(Frame_List_Editing, InsertEmptiesTheRowWhollyAndDropsTheLast) {
    Frame_List_Editor editor = Open_Full_List();
    // The loaded rows hold "N" in their check boxes; the inserted one holds nothing at all.
    editor.Row_Insert(5);
    // Row 5 is new and empty, old row 5 moves to 6, and old row 511 ends at 512, so old row 512 is
    // lost.
    EXPECT_EQ(Cells_Of(editor.Table(), 5), Empty_Row);
    EXPECT_EQ(Pgn(editor, 6), "5");
    EXPECT_EQ(Pgn(editor, 512), "511");
}

TEST_P(Frame_List_Editing, RowOperationsOutsideTheListChangeNothing) {
    Frame_List_Editor editor = Open_Full_List();
    const auto before = test::All_Rows(editor.Table());
    Row_Clipboard clipboard;
    // Delete, insert and copy are each tried on both out-of-range rows, and none may change the
    // table or record a copy.
    for (int row : {0, 513}) {
        editor.Row_Delete(row);
        editor.Row_Insert(row);
        editor.Row_Copy(row, clipboard);
    }
    EXPECT_EQ(test::All_Rows(editor.Table()), before);
    EXPECT_FALSE(editor.Do_Copy()) << "copying no row leaves nothing to paste";
}

TEST_P(Frame_List_Editing, PasteNeedsARowCopiedSinceTheListWasOpened) {
    Frame_List_Editor editor = Open_Full_List();
    Row_Clipboard clipboard;
    editor.Row_Copy(2, clipboard);
    ASSERT_TRUE(editor.Do_Copy());

    // Reopening forgets the copy, though the program-wide clipboard still holds the row.
    ASSERT_TRUE(editor.Load(folder_ / GetParam().file_name).ok());
    EXPECT_FALSE(editor.Do_Copy());
    EXPECT_EQ(editor.Check_Paste(3, clipboard), Paste_Check::Nothing_Copied);
}

TEST_P(Frame_List_Editing, PasteAsksOnlyOverARowWithText) {
    Frame_List_Editor editor(GetParam().kind());
    Rule_Table& table = editor.Table();
    const int pgn = GetParam().pgn_column;
    test::Set_Row(table, 1, {"1", "1", "1", "1", "1", "1", "1", "1", "1", "copied"});
    Row_Clipboard clipboard;
    editor.Row_Copy(1, clipboard);

    // Finds the first check-box column, so that row 3 can hold nothing but a ticked box.
    int check_box = 0;
    for (int column = 1; column <= 10 && check_box == 0; ++column)
        if (table.Is_Check_Box(column))
            check_box = column;
    table.Set_Text(3, check_box, "Y");
    table.Set_Text(4, pgn, "   ");
    table.Set_Text(5, pgn, "7");

    // Row 2 is empty, row 3 has only a tick and row 4 only blanks, so all three are Ready; only
    // row 5, with real PGN text, asks before overwriting.
    EXPECT_EQ(editor.Check_Paste(2, clipboard), Paste_Check::Ready);
    EXPECT_EQ(editor.Check_Paste(3, clipboard), Paste_Check::Ready) << "only a check box ticked";
    EXPECT_EQ(editor.Check_Paste(4, clipboard), Paste_Check::Ready) << "only blanks";
    EXPECT_EQ(editor.Check_Paste(5, clipboard), Paste_Check::Ask_Overwrite);

    editor.Row_Paste(5, clipboard);
    // The pasted row must equal the copied row 1 cell for cell.
    EXPECT_EQ(Cells_Of(table, 5), Cells_Of(table, 1));

    // A clipboard of two cells that is not a row of this list is refused as Bad_Copy.
    Row_Clipboard other_window{{"1", "2"}, {false, false}};
    EXPECT_EQ(editor.Check_Paste(2, other_window), Paste_Check::Bad_Copy);
}

TEST_P(Frame_List_Editing, EditsKeepCheckBoxesAndPickListsToTheirValues) {
    Frame_List_Editor editor(GetParam().kind());
    const Rule_Table& table = editor.Table();
    int check_box = 0;
    int pick_list = 0;
    // Keeps the first check-box column and the last pick-list column; layout.columns is indexed
    // directly by column number.
    for (int column = 1; column <= table.Columns(); ++column) {
        if (table.Is_Check_Box(column) && check_box == 0)
            check_box = column;
        if (table.Layout().columns[static_cast<size_t>(column)].editor == Cell_Editor::Pick_List)
            pick_list = column;
    }
    const int pgn = GetParam().pgn_column;

    // PGN text is stored as typed, leading blank included, and row 512 is still editable.
    EXPECT_TRUE(editor.Edit_Text(512, pgn, " 0x10"));
    EXPECT_EQ(table.Text(512, pgn), " 0x10");
    // The pick list accepts "1" but refuses "2" and empty text, and the refused edits leave "1" in
    // place.
    EXPECT_TRUE(editor.Edit_Text(1, pick_list, "1"));
    EXPECT_FALSE(editor.Edit_Text(1, pick_list, "2"));
    EXPECT_FALSE(editor.Edit_Text(1, pick_list, ""));
    EXPECT_EQ(table.Text(1, pick_list), "1");
    // A check-box cell refuses edits made through Edit_Text.
    EXPECT_FALSE(editor.Edit_Text(1, check_box, "Y"));
    // Row 0, row 513 and column 11 are all outside the table and are refused.
    EXPECT_FALSE(editor.Edit_Text(0, pgn, "1"));
    EXPECT_FALSE(editor.Edit_Text(513, pgn, "1"));
    EXPECT_FALSE(editor.Edit_Text(1, 11, "1"));
}

INSTANTIATE_TEST_SUITE_P(Lists, Frame_List_Editing, testing::ValuesIn(Lists), List_Name);

} // namespace
} // namespace zr9
