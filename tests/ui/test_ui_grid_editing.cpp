// The list grids as a spreadsheet user works them, through the real view and key events:
// nothing typed is lost to a gap, a column delete, Escape, the clipboard, a pick list or a
// locked cell, and every change can be undone and redone.
#include "common/grid_texts.h"
#include "common/ui/message_box.h"
#include "common/ui/qt_text.h"
#include "opcua/opcua_variables.h"
#include "recording_messages.h"
#include "rule_window_support.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QtTest>

using namespace zr9;
using namespace zr9::test;
using ui::Message_Answer;
using ui::Message_Kind;

namespace {

// A list window of one of the three kinds, opened on a file of `rows` rows and shown, with
// the keyboard focus in its grid.
struct Shown_List {
    // With rows above zero a file of that many rows is written before the window is made, so
    // FormShow opens it; with zero no file is written, and the window opens with none.
    Shown_List(int kind_index, int rows) : kind(Window_Kinds[kind_index]) {
        if (rows > 0)
            project.folder.Write(kind.file_name, kind.rows_file(rows));
        window = kind.make(project.state);
        window->FormShow();
        Show();
    }
    // Makes the window active and waits for it, then gives the grid the focus so key clicks land
    // in it. It is called again after Escape has closed the window. A failed QVERIFY here returns
    // only from Show.
    void Show() const {
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        grid()->setFocus();
    }
    ui::Rule_Table_View* grid() const { return window->Grid(); }
    ui::Rule_Table_Model* model() const { return window->Model(); }
    // Reads the file at the path held in the project state member that kind.file points to.
    std::string File_Text() const { return Temp_Folder::Read(project.state.*kind.file); }
    // Rows and columns count from 1 here, so with 512 rows, Key(512) is the last row.
    QString At(int row, int column) const { return Cell(*window, row, column); }
    QString Key(int row) const { return At(row, kind.key_column); }
    void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const {
        QTest::keyClick(grid(), key, modifiers);
    }
    // Everything the table holds, to compare before and after.
    std::vector<Cell_Value> Cells() const {
        // Walks the table row by row, each row from column 1 to the last, so two snapshots compare
        // equal only when every cell matches at the same place.
        std::vector<Cell_Value> cells;
        for (int row = 1; row <= window->Table().Rows(); ++row)
            for (int column = 1; column <= window->Table().Columns(); ++column)
                cells.push_back(window->Table().Value(row, column));
        return cells;
    }

    // Refers to an entry of Window_Kinds, which outlives the list.
    const Window_Kind& kind;
    // Declared before window, so the window is destroyed before the project it was made from.
    Test_Project project;
    std::unique_ptr<ui::Rule_Table_Window> window;
};

// Indices into Window_Kinds for the two kinds these tests open.
constexpr int OPC_UA = 0, Receive = 1;

// Counts each start of a row element once, since the next search begins one past the last match;
// "<rows" does not match because of the space, and empty text gives 0.
int Rows_In_File(const std::string& text) {
    int rows = 0;
    for (size_t at = text.find("<row "); at != std::string::npos; at = text.find("<row ", at + 1))
        ++rows;
    return rows;
}

} // namespace

class Grid_Editing_Test : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so a paste never meets text left on the clipboard by an
    // earlier test.
    void cleanup() { QGuiApplication::clipboard()->clear(); }

    void A_Free_Row_Never_Cuts_The_List_Silently() {
        // A full list, a row inserted at 5: the file once took rows 1..4 only.
        Shown_List list(OPC_UA, 250);
        // Answers are queued before the action that asks, and every message shown is kept for the
        // checks.
        Recording_Messages messages;
        Select(*list.window, 5, Col_Name);
        messages.Answer(Message_Answer::Yes); // row 250 falls off the full list
        list.window->Btn_InsRowClick();
        // Snapshot of the file, to prove that Go Back writes nothing.
        const std::string before = list.File_Text();

        messages.Answer(Message_Answer::No); // Go Back
        list.window->Btn_OKClick();
        QCOMPARE(messages.Last(), QStringLiteral("Row 5 is free, so the list ends there; these "
                                                 "rows would not be saved: 6-250.\n\nClose the "
                                                 "gaps? The rows move up and keep their order."));
        QVERIFY(list.window->isVisible());
        QCOMPARE(list.File_Text(), before);
        // The cursor is put on the free row, row 5, in column 1.
        QCOMPARE(list.grid()->Current_Cell(), (Cell_Position{5, 1}));

        // Builds the same question box outside the save path, only to take its screenshot with
        // both button texts.
        const std::unique_ptr<QMessageBox> box =
            ui::Make_Choice_Box(list.window.get(), messages.Last(),
                                QStringLiteral("Close the Gaps"), QStringLiteral("Go Back"));
        box->show();
        Save_Screenshot(*box, "grid_save_question_gaps");

        messages.Answer(Message_Answer::Yes); // Close the Gaps
        list.window->Btn_OKClick();
        QCOMPARE(list.window->result(), int(QDialog::Accepted));
        // Worked through: 250 rows, one inserted at 5, and old row 250 falls off, leaving 249
        // rows. Closing the gap moves old rows 5..249 back up, so row 5 holds key "5" and row 249
        // holds "249".
        QCOMPARE(Rows_In_File(list.File_Text()), 249);
        QCOMPARE(list.Key(5), QStringLiteral("5"));
        QCOMPARE(list.Key(249), QStringLiteral("249"));
    }

    void A_Row_Without_Its_Key_Stops_The_Save_With_Advice() {
        Shown_List list(Receive, 3);
        Recording_Messages messages;
        // Row 2 keeps its other cells but loses its PGN: rows 3 would not be saved.
        QVERIFY(list.model()->setData(list.model()->Cell_Index(2, list.kind.key_column), ""));
        // A missing key is an Error with advice, not a question. Row 3 is the only row past row 2,
        // so it is the only one named.
        list.window->Btn_OKClick();
        QCOMPARE(messages.shown.size(), size_t{1});
        QVERIFY(messages.shown[0].kind == Message_Kind::Error);
        QCOMPARE(
            messages.Last(),
            QStringLiteral("Row 2 has no PGN, so the list ends there; these rows would not "
                           "be saved: 3. Fill in its PGN or delete the row, then save again."));
        QVERIFY(list.window->isVisible());
        // The cursor is left on the empty key cell so the user can fill it.
        QCOMPARE(list.grid()->Current_Cell(), (Cell_Position{2, list.kind.key_column}));
    }

    void Delete_On_A_Column_Is_One_Step_That_Ctrl_Z_Undoes() {
        Shown_List list(Receive, 512);
        const std::vector<Cell_Value> full = list.Cells();
        QHeaderView* titles = list.grid()->horizontalHeader();
        // Header sections count from 0 and columns from 1, so the key column's title is section
        // key_column - 1. The click lands 5 pixels inside it, which selects the whole column.
        const int section = list.kind.key_column - 1;
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          {titles->sectionViewportPosition(section) + 5, titles->height() / 2});
        list.Keys(Qt::Key_Delete);
        QCOMPARE(list.Key(1), QString());
        QCOMPARE(list.Key(512), QString());
        // All 512 key cells are cleared by a single undo command.
        QCOMPARE(list.model()->Undo_Stack().count(), 1);

        list.Keys(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(list.Cells() == full);
        list.Keys(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(list.Key(300), QString());
        list.Keys(Qt::Key_Z, Qt::ControlModifier);
        // Ctrl+Shift+Z redoes like Ctrl+Y: after the undo, row 300 is empty again.
        list.Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(list.Key(300), QString());
        list.Keys(Qt::Key_Z, Qt::ControlModifier);
        // Undoing back to the opening state clears Modified, so the undo stack's clean point
        // decides it.
        QVERIFY(!list.window->Modified());
    }

    // Each data row's name is also its change value, which picks one branch below.
    void Every_Kind_Of_Change_Is_One_Undo_Step_data() {
        QTest::addColumn<QString>("change");
        for (const char* change :
             {"cell edit", "pick", "check box", "delete row", "insert row", "paste row",
              "block paste", "clear", "delete rows", "insert rows"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void Every_Kind_Of_Change_Is_One_Undo_Step() {
        QFETCH(QString, change);
        Shown_List list(OPC_UA, 6);
        Recording_Messages messages;
        // Enough Yes answers for whatever question a change asks, such as a delete confirmation.
        for (int i = 0; i < 4; ++i)
            messages.Answer(Message_Answer::Yes);
        ui::Rule_Table_Window& window = *list.window;
        ui::Rule_Table_Model& model = *list.model();
        const std::vector<Cell_Value> before = list.Cells();

        if (change == "cell edit") {
            QVERIFY(model.setData(model.Cell_Index(2, Col_Name), "Pressure"));
        } else if (change == "pick") {
            QVERIFY(model.setData(model.Cell_Index(2, Col_Type), "String")); // unlocks Length
        } else if (change == "check box") {
            QVERIFY(
                model.setData(model.Cell_Index(2, Col_Enable), Qt::Unchecked, Qt::CheckStateRole));
        } else if (change == "delete row" || change == "insert row") {
            Select(window, 3, Col_Name);
            change == "delete row" ? window.Btn_DelRowClick() : window.Btn_InsRowClick();
        } else if (change == "paste row") {
            Select(window, 1, Col_Name);
            window.Btn_CopyRowClick();
            Select(window, 4, Col_Name);
            window.Btn_PasteRowClick();
        } else if (change == "block paste") {
            QGuiApplication::clipboard()->setText("Y\tFloat\t40\t4\tTorque\n");
            // Row 6 is the last of the six rows in the file; the clipboard line starts in the
            // Enable column.
            Select(window, 7 - 1, Col_Enable);
            list.Keys(Qt::Key_V, Qt::ControlModifier);
        } else if (change == "clear") {
            // selectRow counts from 0, so this selects the second row.
            list.grid()->selectRow(1);
            list.Keys(Qt::Key_Delete);
        } else {
            // Rows 2 to 4, columns 1 to 7, so the row buttons act on three rows at once.
            list.grid()->selectionModel()->select(
                QItemSelection(model.Cell_Index(2, 1), model.Cell_Index(4, 7)),
                QItemSelectionModel::ClearAndSelect);
            change == "delete rows" ? window.Btn_DelRowClick() : window.Btn_InsRowClick();
        }
        const std::vector<Cell_Value> after = list.Cells();
        QVERIFY(after != before);
        // However many cells a change touches, it must leave exactly one undo command.
        QCOMPARE(model.Undo_Stack().count(), 1);
        QVERIFY(window.Modified());

        // A button or editor may hold the focus, and Ctrl+Z must go through the grid's keys.
        list.grid()->setFocus();
        list.Keys(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(list.Cells() == before);
        QVERIFY(!window.Modified());
        list.Keys(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(list.Cells() == after);
    }

    void Several_Rows_At_Once() {
        Shown_List list(Receive, 6);
        Recording_Messages messages;
        ui::Rule_Table_Model& model = *list.model();
        // Selects whole rows, columns 1 to 10, from first to last.
        auto select_rows = [&](int first, int last) {
            list.grid()->selectionModel()->select(
                QItemSelection(model.Cell_Index(first, 1), model.Cell_Index(last, 10)),
                QItemSelectionModel::ClearAndSelect);
        };
        select_rows(2, 4);
        list.Keys(Qt::Key_C, Qt::ControlModifier);
        // Three copied rows give three lines, each ending in a newline.
        QCOMPARE(QGuiApplication::clipboard()->text().count('\n'), 3);

        messages.Answer(Message_Answer::Yes);
        list.window->Btn_DelRowClick();
        QCOMPARE(messages.Last(), QStringLiteral("Are you sure to delete the rows from 2 to 4?"));
        // Of six rows, rows 2-4 go, leaving old rows 1, 5 and 6 at 1, 2 and 3. Row 2 shows "5",
        // and row 4 is now empty.
        QCOMPARE(list.Key(2), QStringLiteral("5"));
        QCOMPARE(list.Key(4), QString());

        select_rows(1, 2);
        // Two selected rows insert two empty rows, so old row 1 moves to row 3.
        list.window->Btn_InsRowClick();
        QCOMPARE(list.Key(1), QString());
        QCOMPARE(list.Key(2), QString());
        QCOMPARE(list.Key(3), QStringLiteral("1"));

        // The three rows copied before come back in one paste, from column 1 of the row.
        select_rows(1, 1);
        list.Keys(Qt::Key_V, Qt::ControlModifier);
        // The three lines fill rows 1-3 with keys 2, 3 and 4.
        QCOMPARE(list.Key(1), QStringLiteral("2"));
        QCOMPARE(list.Key(3), QStringLiteral("4"));
        // The delete, the insert and the paste each count as one step; the copy adds none.
        QCOMPARE(list.model()->Undo_Stack().count(), 3);
    }

    void Escape_And_The_Close_Box_Ask_Before_Changes_Are_Dropped() {
        Shown_List list(Receive, 3);
        Recording_Messages messages;
        // Without changes Escape closes at once.
        list.Keys(Qt::Key_Escape);
        // Escape with no changes closes the window without asking anything.
        QVERIFY(!list.window->isVisible());
        QVERIFY(messages.shown.empty());

        // FormShow and Show bring the closed window back for the next steps.
        list.window->FormShow();
        list.Show();
        Select(*list.window, 2, list.kind.key_column);
        list.Keys(Qt::Key_7);
        // A typed digit opens an editor holding it and moves the focus there; the second 7 and
        // Return give "77".
        QVERIFY(QApplication::focusWidget() != list.grid());
        QTest::keyClicks(QApplication::focusWidget(), "7");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(list.Key(2), QStringLiteral("77"));

        // Escape in an editor only cancels that edit.
        list.grid()->setFocus();
        // F2 opens a line editor on the current cell.
        list.Keys(Qt::Key_F2);
        QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(list.window->isVisible());
        QVERIFY(messages.shown.empty());

        list.grid()->setFocus();
        // No to Discard keeps the window open and the typed "77".
        messages.Answer(Message_Answer::No);
        list.Keys(Qt::Key_Escape);
        QCOMPARE(messages.Last(),
                 QStringLiteral("The changes to the list have not been saved. Discard them?"));
        QVERIFY(list.window->isVisible());
        QCOMPARE(list.Key(2), QStringLiteral("77"));

        messages.Answer(Message_Answer::No);
        // close() returns false while the answer refuses to discard, and the question is asked a
        // second time.
        QVERIFY(!list.window->close()); // the close box
        QCOMPARE(messages.shown.size(), size_t{2});
        messages.Answer(Message_Answer::Yes);
        QVERIFY(list.window->close());
        QCOMPARE(list.window->result(), int(QDialog::Rejected));
        // Discarding leaves the file exactly as it was written at the start.
        QCOMPARE(list.File_Text(), list.kind.rows_file(3));
    }

    void Spreadsheet_Text_Pastes_Through_The_Rules_Of_Typing() {
        Shown_List list(OPC_UA, 0);
        Recording_Messages messages;
        // As a spreadsheet copies two rows: a German TRUE/FALSE would not do, Y/N and 1/0 do.
        QGuiApplication::clipboard()->setText("1\tstring\t100\t20\t\"Speed, front\"\tRead Only\n"
                                              "0\tSByte\t5\t1\tGear\tRead Only\n"
                                              "ja\tInt16\t7\t9\tMotor\tWrite\n");
        // The clipboard holds three tab-separated rows, with a quoted name whose comma stays
        // inside one cell.
        Select(*list.window, 1, Col_Enable);
        list.Keys(Qt::Key_V, Qt::ControlModifier);
        // "string" is taken as the list item "String" despite its case, and String unlocks Length,
        // so "20" is taken.
        QCOMPARE(list.At(1, Col_Type), QStringLiteral("String"));
        QCOMPARE(list.At(1, Col_Length), QStringLiteral("20"));
        QCOMPARE(list.At(1, Col_Name), QStringLiteral("Speed, front"));
        // "0" unchecks Enable on row 2, while the refused "SByte" leaves Type empty.
        QVERIFY(!list.window->Table().Checked(2, Col_Enable));
        QCOMPARE(list.At(2, Col_Type), QString());
        // Row 3 is Int16, so its locked Length keeps 2.
        QCOMPARE(list.At(3, Col_Length), QStringLiteral("2"));
        // Each refused cell is named in one Warning, and every other cell is pasted.
        QCOMPARE(messages.shown.size(), size_t{1});
        QVERIFY(messages.shown[0].kind == Message_Kind::Warning);
        QCOMPARE(messages.Last(),
                 QStringLiteral("These cells were not pasted:\n"
                                "Row 2, Type: \"SByte\" is not in the list\n"
                                "Row 3, Enable: \"ja\" is not a check box value (Y, N, 1, 0, "
                                "true, false)\n"
                                "Row 3, Length: the cell is locked\n"
                                "Row 3, R/W: \"Write\" is not in the list"));
        // The whole paste, with its refusals, is one undo step.
        QCOMPARE(list.model()->Undo_Stack().count(), 1);
    }

    void Typing_Into_A_Pick_List_Searches_It_By_Prefix() {
        Shown_List list(OPC_UA, 0);
        Select(*list.window, 2, Col_Type);
        // The first letter opens a combo box editor on the pick list.
        list.Keys(Qt::Key_S);
        auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QVERIFY(combo);
        QCOMPARE(list.At(2, Col_Type), QString()); // nothing is taken on the first letter
        QTest::keyClicks(combo, "tr");
        QTest::keyClick(combo, Qt::Key_Return);
        // "Str" names String; picking it also sets Length to 10.
        QCOMPARE(list.At(2, Col_Type), QStringLiteral("String"));
        QCOMPARE(list.At(2, Col_Length), QStringLiteral("10"));

        // Free text is not taken: the editor stays open until it names an item or is left.
        list.grid()->setFocus();
        Select(*list.window, 3, Col_Type);
        list.Keys(Qt::Key_X);
        combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QVERIFY(combo);
        // Return on text that names no item keeps the editor open with the focus.
        QTest::keyClick(combo, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), combo);
        QCOMPARE(list.At(3, Col_Type), QString());
        // Escape leaves the cell as empty as before.
        QTest::keyClick(combo, Qt::Key_Escape);
        QCOMPARE(list.At(3, Col_Type), QString());
    }

    void Tab_Skips_Locked_Cells_And_Typing_There_Is_Refused_Out_Loud() {
        Shown_List list(OPC_UA, 2); // Int16 rows: Length locked at 2
        Select(*list.window, 1, Col_Position);
        // Tab goes from Position straight to Name, and Backtab goes straight back.
        list.Keys(Qt::Key_Tab);
        QCOMPARE(list.grid()->Current_Cell(), (Cell_Position{1, Col_Name}));
        list.Keys(Qt::Key_Backtab);
        QCOMPARE(list.grid()->Current_Cell(), (Cell_Position{1, Col_Position}));

        Select(*list.window, 1, Col_Length);
        // A digit on the locked Length opens no editor. The value and the cursor stay, and the
        // refusal text is kept for the status.
        list.Keys(Qt::Key_7);
        QCOMPARE(list.At(1, Col_Length), QStringLiteral("2"));
        QCOMPARE(list.grid()->Current_Cell(), (Cell_Position{1, Col_Length}));
        QCOMPARE(list.window->Last_Refusal(),
                 QStringLiteral("This cell is locked: it follows the other cells of its row"));
    }

    void The_Right_Click_Menu() {
        Shown_List list(Receive, 4);
        Recording_Messages messages;
        std::unique_ptr<QMenu> menu = list.window->Make_Grid_Menu();
        QStringList texts;
        // Only the item texts are compared, in menu order, with separators left out.
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        QCOMPARE(texts,
                 (QStringList{"Undo", "Redo", "Copy", "Paste", "Clear Cells", "Insert Rows",
                              "Delete Rows", "Import from CSV File...", "Export to CSV File..."}));
        // The first item is Undo, disabled while the undo stack is empty.
        QVERIFY(!menu->actions().first()->isEnabled()); // nothing to undo yet

        Select(*list.window, 2, list.kind.key_column);
        messages.Answer(Message_Answer::Yes);
        // Triggering the item goes through the same confirmation as the button, answered Yes here.
        for (QAction* action : menu->actions())
            if (action->text() == "Delete Rows")
                action->trigger();
        QCOMPARE(list.Key(2), QStringLiteral("3"));
        // The menu is built anew, and Undo is enabled now that the delete is on the stack.
        menu = list.window->Make_Grid_Menu();
        QVERIFY(menu->actions().first()->isEnabled());
        // Popped up only so the screenshot shows it on screen.
        menu->popup(list.grid()->viewport()->mapToGlobal(QPoint(60, 60)));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        Save_Screenshot(*menu, "grid_right_click_menu");
    }

    void A_CSV_File_Comes_Back_As_The_List_In_One_Undo_Step() {
        Shown_List list(Receive, 5);
        Recording_Messages messages;
        // The file name has non-ASCII letters, so the path must pass through Q_Path intact.
        const std::filesystem::path path = list.project.folder / "Empfangen ß.csv";
        const QString file = ui::Q_Path(path);
        // The chooser returns the path whatever it is asked, so no file dialog opens for either
        // export or import.
        list.window->Set_Csv_File_Chooser([&](QWidget*, bool) { return file; });
        const std::vector<Cell_Value> exported = list.Cells();
        list.window->Export_Csv();
        QVERIFY(messages.shown.empty());

        // Row 0 of the view is row 1. Clearing it makes the import's effect visible.
        list.grid()->selectRow(0);
        list.Keys(Qt::Key_Delete);
        list.window->Import_Csv();
        QVERIFY(messages.shown.empty());
        QVERIFY(list.Cells() == exported);
        list.Keys(Qt::Key_Z, Qt::ControlModifier); // the import
        // Undoing the import brings back the cleared row 1.
        QCOMPARE(list.Key(1), QString());

        // A file with a refused row changes nothing and says which row.
        QString csv = QString::fromStdString(Temp_Folder::Read(path));
        // Changes the one CSV line starting "0,3," to start with 7; lines end in CR LF.
        csv.replace(QStringLiteral("\r\n0,3,"), QStringLiteral("\r\n7,3,"));
        list.project.folder.Write("Empfangen ß.csv", csv.toStdString());
        list.window->Import_Csv();
        // The refused file leaves row 1 as empty as before the import.
        QCOMPARE(list.Key(1), QString());
        QCOMPARE(messages.shown.size(), size_t{1});
        QVERIFY(messages.Last().contains(QStringLiteral("Line 4")));
    }
};

// Makes the application and runs each private slot. The moc include is needed because the Q_OBJECT
// class lives in this source file.
QTEST_MAIN(Grid_Editing_Test)
#include "test_ui_grid_editing.moc"
