/*
 * Tests the variable table's column layout, the type-to-length rule in VarSetLength and the edit
 * checks of OPC_UA_Variable_List. It also tests position validation in Controllo_dati and the row
 * operations delete, insert, copy and paste. Picking or typing a type goes through the same rule,
 * which writes Length, sets or clears its lock and fills an empty access cell. Locks travel with
 * their rows when rows shift or are pasted. A paste needs a row copied since the last Load.
 */
#include "opcua/opcua_texts.h"
#include "opcua/opcua_variables.h"
#include "opcua_test_support.h"
#include "text/text_table.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace zr9 {
namespace {

using test::Get_Row;
using test::Put_Row;
using test::Variable_Row;

constexpr int M = OPC_UA_Variable_Rows;

// Column 0 is the row number, titled "N", and has no hint text (0).
TEST(OpcUaColumns, TitlesAndHintsComeFromTheirTexts) {
    const Text_Table texts;
    const Table_Layout layout = OPC_UA_Variables_Layout();
    ASSERT_EQ(layout.columns.size(), 8u);
    const char* titles[] = {"N", "Enable", "Type", "Position", "Length", "Name", "R/W", "Mnemonic"};
    for (size_t c = 0; c < layout.columns.size(); ++c)
        EXPECT_EQ(texts.Get_Text(layout.columns[c].title_text), titles[c]) << c;
    // The access column came late and took later text numbers for its title and hint.
    EXPECT_EQ(texts.Get_Text(layout.columns[Col_Read_Write].hint_text),
              "Select the access of Var, Read Only or Read/Write for OPC UA Server Variable");
    EXPECT_EQ(texts.Get_Text(layout.columns[Col_Mnemonic].hint_text),
              "Insert a Description of OPC UA Server Variable");
    EXPECT_EQ(layout.columns[0].hint_text, 0);
}

// Type names must match exactly, case and leading spaces included; an unmatched name leaves the
// Length text and its lock as they were.
TEST(OpcUaVarSetLength, FixedTypesLockTheirLengthStringsLeaveItOpenOthersTouchNothing) {
    const struct {
        const char* type;
        const char* length;
        bool locked;
    } cases[] = {
        {"Boolean", "1", true},
        {"Signed Byte", "1", true},
        {"UInt16", "2", true},
        {"UInt64", "8", true},
        {"Float", "4", true},
        {"Double", "8", true},
        {"String", "10", false},
        {"ByteString", "10", false},
        // Unknown texts keep what the cell held, lock included.
        {"int16", "7", true},
        {"", "7", true},
        {" Int16", "7", true},
    };
    // Each case starts from Length "7" locked, so a change in either shows the rule acted.
    for (const auto& c : cases) {
        Rule_Table table(OPC_UA_Variables_Layout());
        table.Set_Text(4, Col_Length, "7");
        table.Set_Locked(4, Col_Length, true);
        VarSetLength(table, c.type, 4);
        EXPECT_EQ(table.Text(4, Col_Length), c.length) << c.type;
        EXPECT_EQ(table.Locked(4, Col_Length), c.locked) << c.type;
        // An empty access cell becomes Read/Write for every type, even an unknown one.
        EXPECT_EQ(table.Text(4, Col_Read_Write), Read_Write_Text) << c.type;
    }

    // An access cell that already holds text is kept.
    Rule_Table table(OPC_UA_Variables_Layout());
    table.Set_Text(1, Col_Read_Write, std::string(Read_Only_Text));
    VarSetLength(table, "Int32", 1);
    EXPECT_EQ(table.Text(1, Col_Read_Write), Read_Only_Text);
}

TEST(OpcUaVariableList, PickingStringLeavesLengthEditableUntilAFixedTypeIsPicked) {
    OPC_UA_Variable_List list;
    // Typing a type applies the same length rule as picking one: String writes "10" and leaves
    // Length editable.
    ASSERT_TRUE(list.Edit_Text(1, Col_Type, "String"));
    EXPECT_EQ(list.Table().Text(1, Col_Length), "10");
    EXPECT_TRUE(list.Edit_Text(1, Col_Length, "32"));
    EXPECT_EQ(list.Table().Text(1, Col_Length), "32");

    list.Pick_Type(1, "Int16");
    EXPECT_EQ(list.Table().Text(1, Col_Length), "2");
    EXPECT_TRUE(list.Table().Locked(1, Col_Length));
    // Once a fixed type locks Length, Edit_Text refuses the cell and returns false without
    // changing it.
    EXPECT_FALSE(list.Edit_Text(1, Col_Length, "5"));
    EXPECT_EQ(list.Table().Text(1, Col_Length), "2");
}

TEST(OpcUaVariableList, EditsOutsideThePickListsOrIntoCheckBoxesAreRefused) {
    OPC_UA_Variable_List list;
    // Type and access accept only pick-list values. Enable is a check box, so text edits into it
    // are refused. Rows outside 1..M are refused as well.
    EXPECT_FALSE(list.Edit_Text(1, Col_Type, "Int17"));
    EXPECT_FALSE(list.Edit_Text(1, Col_Read_Write, "Write Only"));
    EXPECT_FALSE(list.Edit_Text(1, Col_Enable, "N"));
    EXPECT_FALSE(list.Edit_Text(0, Col_Name, "x"));
    EXPECT_FALSE(list.Edit_Text(M + 1, Col_Name, "x"));
    EXPECT_EQ(Get_Row(list.Table(), 1), Variable_Row{});
    EXPECT_TRUE(list.Edit_Text(1, Col_Read_Write, "Read Only"));
    // Position takes free text, leading space included; it is only judged later by Controllo_dati.
    EXPECT_TRUE(list.Edit_Text(1, Col_Position, " 0x10"));
    EXPECT_EQ(Get_Row(list.Table(), 1), (Variable_Row{true, "", " 0x10", "", "", "Read Only", ""}));
}

TEST(OpcUaControlloDati, OnlyEnabledTypedRowsNeedAPositionInsideTheArray) {
    // Valid positions run from 0 to 1999. "$7CF" is read as hex, 7*256 + 12*16 + 15 = 1999, the
    // last valid value. Leading spaces are accepted but a trailing space, an empty text or 2000
    // fail. Disabled rows and rows whose type is only spaces are skipped, while an unknown
    // non-blank type is still checked.
    const std::string row_1_error = "Error row 1!! Position Must be Between 0 and 2000";
    const struct {
        Variable_Row row;
        std::optional<std::string> error;
    } cases[] = {
        {{true, "Int16", "1999"}, std::nullopt}, {{true, "Int16", "0"}, std::nullopt},
        {{true, "Int16", "$7CF"}, std::nullopt}, {{true, "Int16", "  12"}, std::nullopt},
        {{true, "Int16", "2000"}, row_1_error},  {{true, "Int16", "-1"}, row_1_error},
        {{true, "Int16", ""}, row_1_error},      {{true, "Int16", "12 "}, row_1_error},
        {{true, "Unknown", "abc"}, row_1_error}, {{false, "Int16", ""}, std::nullopt},
        {{true, "   ", "abc"}, std::nullopt},
    };
    const Text_Table texts;
    for (const auto& c : cases) {
        Rule_Table table(OPC_UA_Variables_Layout());
        Put_Row(table, 1, c.row);
        EXPECT_EQ(Controllo_dati(table, texts), c.error) << c.row;
    }
}

TEST(OpcUaControlloDati, RowsBelowAFreeRowAreStillExaminedAndTheFirstErrorWins) {
    const Text_Table texts;
    OPC_UA_Variable_List list;
    // Row 2 stays empty, yet rows 3 and 4 below it are checked and row 3, the first failure in row
    // order, is reported.
    Put_Row(list.Table(), 1, {true, "Byte", "0"});
    Put_Row(list.Table(), 3, {true, "Byte", "2000"});
    Put_Row(list.Table(), 4, {true, "Byte", "-5"});
    EXPECT_EQ(list.Controllo_dati(texts), "Error row 3!! Position Must be Between 0 and 2000");

    // After row 3 is fixed and row 4 unticked, the only failure left is the last row.
    Put_Row(list.Table(), M, {true, "Byte", "2001"});
    list.Table().Set_Text(3, Col_Position, "5");
    list.Table().Set_Checked(4, Col_Enable, false);
    EXPECT_EQ(list.Controllo_dati(texts), "Error row 250!! Position Must be Between 0 and 2000");
}

TEST(OpcUaControlloDati, ATranslatedMessageTakesTheNumbersInOrder) {
    Text_Table texts;
    // The message is a printf-style format that takes the row and 2000 for its two %d; the %s is
    // left in the text as written.
    texts.Set_Text(opcua_text::Position_Error, "Riga %d: posizione fuori da 0..%d (%s)");
    Rule_Table table(OPC_UA_Variables_Layout());
    Put_Row(table, 7, {true, "Float", "4000"});
    EXPECT_EQ(Controllo_dati(table, texts), "Riga 7: posizione fuori da 0..2000 (%s)");
}

// Row r of a full list: recognisable, its box unticked on even rows, its Length locked
// wherever its type says so.
OPC_UA_Variable_List Full_List() {
    OPC_UA_Variable_List list;
    for (int r = 1; r <= M; ++r) {
        // Every third row is String, with Length "10" unlocked; the others are Int32, with Length
        // "4" locked.
        list.Pick_Type(r, r % 3 == 0 ? "String" : "Int32");
        list.Table().Set_Text(r, Col_Name, "V" + std::to_string(r));
        list.Table().Set_Checked(r, Col_Enable, r % 2 == 1);
    }
    return list;
}

TEST(OpcUaVariableList, DeleteAndInsertLeaveEnabledEmptyEditableRows) {
    const Text_Table texts;
    OPC_UA_Variable_List list = Full_List();
    // The question carries the row number; a row outside the list gives no question.
    EXPECT_EQ(list.Delete_Question(17, texts), "Are you sure to delete the Row number 17");
    EXPECT_EQ(list.Delete_Question(M + 1, texts), std::nullopt);

    // Deleting row 2 shifts rows up with their locks: old row 3 (String, ticked) arrives unlocked
    // and old row 4 (Int32, unticked) locked. The freed last row is emptied with no lock in any
    // column.
    list.Row_Delete(2);
    EXPECT_EQ(Get_Row(list.Table(), 2),
              (Variable_Row{true, "String", "", "10", "V3", "Read/Write"}));
    EXPECT_FALSE(list.Table().Locked(2, Col_Length));
    EXPECT_EQ(Get_Row(list.Table(), 3),
              (Variable_Row{false, "Int32", "", "4", "V4", "Read/Write"}));
    EXPECT_TRUE(list.Table().Locked(3, Col_Length));
    EXPECT_EQ(Get_Row(list.Table(), M), Variable_Row{});
    for (int column = Col_Enable; column <= Col_Mnemonic; ++column)
        EXPECT_FALSE(list.Table().Locked(M, column)) << column;

    list = Full_List();
    // Inserting pushes rows down: the new row 2 is empty and unlocked, and old row 250 falls off,
    // so row M now holds "V249".
    list.Row_Insert(2);
    EXPECT_EQ(Get_Row(list.Table(), 2), Variable_Row{});
    EXPECT_FALSE(list.Table().Locked(2, Col_Length));
    EXPECT_EQ(list.Table().Text(3, Col_Name), "V2");
    EXPECT_EQ(list.Table().Text(M, Col_Name), "V249");
}

TEST(OpcUaVariableList, RowOperationsOutsideTheListChangeNothing) {
    OPC_UA_Variable_List list = Full_List();
    const OPC_UA_Variable_List before = Full_List();
    Row_Clipboard clipboard;
    // Rows 0 and M+1 lie outside the list, so delete, insert and copy each do nothing there and
    // the clipboard stays empty.
    for (int row : {0, M + 1}) {
        list.Row_Delete(row);
        list.Row_Insert(row);
        list.Row_Copy(row, clipboard);
    }
    for (int r = 1; r <= M; ++r) {
        EXPECT_EQ(Get_Row(list.Table(), r), Get_Row(before.Table(), r)) << r;
        EXPECT_EQ(list.Table().Locked(r, Col_Length), before.Table().Locked(r, Col_Length)) << r;
    }
    EXPECT_TRUE(clipboard.values.empty());
    EXPECT_FALSE(list.Do_Copy()) << "copying no row leaves nothing to paste";
}

// A paste copies every text as it stands, fills an empty access cell with Read/Write, and sets the
// lock from the pasted type. String unlocks, Int16 locks even with length "3", and a row with no
// type keeps the target's lock from Double.
TEST(OpcUaVariableList, APastedLengthSurvivesAndTheLockFollowsThePastedType) {
    const struct {
        const char* label;
        Variable_Row source;
        bool source_locked;
        Variable_Row pasted;
        bool locked;
    } cases[] = {
        {"string with its own length",
         {false, "String", "5", "32", "S", "Read Only", "m"},
         false,
         {false, "String", "5", "32", "S", "Read Only", "m"},
         false},
        {"fixed type with an odd length",
         {true, "Int16", "6", "3", "I", "", ""},
         true,
         {true, "Int16", "6", "3", "I", "Read/Write", ""},
         true},
        {"no type keeps the target's lock",
         {true, "", "", "9", "", "", ""},
         false,
         {true, "", "", "9", "", "Read/Write", ""},
         true},
    };
    for (const auto& c : cases) {
        OPC_UA_Variable_List list;
        Put_Row(list.Table(), 1, c.source);
        list.Table().Set_Locked(1, Col_Length, c.source_locked);
        // The target carries a locked Length from an earlier fixed type.
        list.Pick_Type(2, "Double");
        Row_Clipboard clipboard;
        list.Row_Copy(1, clipboard);
        // The target already holds a type, so the paste asks before overwriting.
        ASSERT_EQ(list.Check_Paste(2, clipboard), Paste_Check::Ask_Overwrite) << c.label;
        list.Row_Paste(2, clipboard);
        EXPECT_EQ(Get_Row(list.Table(), 2), c.pasted) << c.label;
        EXPECT_EQ(list.Table().Locked(2, Col_Length), c.locked) << c.label;
    }
}

TEST(OpcUaVariableList, PasteNeedsARowCopiedSinceTheLastLoad) {
    OPC_UA_Variable_List list;
    Row_Clipboard clipboard;
    list.Table().Set_Text(1, Col_Name, "x");
    // Before any copy there is nothing to paste.
    EXPECT_EQ(list.Check_Paste(2, clipboard), Paste_Check::Nothing_Copied);
    list.Row_Copy(1, clipboard);
    EXPECT_TRUE(list.Do_Copy());
    // Row 2 is untouched, so the paste is ready without asking.
    EXPECT_EQ(list.Check_Paste(2, clipboard), Paste_Check::Ready);
    // An untouched row holds only its ticked Enable box: nothing to ask about.
    ASSERT_TRUE(list.Table().Checked(2, Col_Enable));

    // Even a load that finds no file counts as a load: it forgets the copy, so the same clipboard
    // no longer pastes.
    ASSERT_TRUE(list.Load("/nonexistent-folder/OPC_UA_Server.xml"));
    EXPECT_FALSE(list.Do_Copy());
    EXPECT_EQ(list.Check_Paste(2, clipboard), Paste_Check::Nothing_Copied);
}

} // namespace
} // namespace zr9
