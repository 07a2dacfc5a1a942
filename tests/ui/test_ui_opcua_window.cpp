// The OPC UA variables window: its columns, the Length that follows the type, the Enable box
// of emptied rows, the paste that keeps its Length, the position check and the file.
#include "opcua/opcua_variables.h"
#include "recording_messages.h"
#include "rule_window_support.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QtTest>

using namespace zr9;
using namespace zr9::test;
using ui::Message_Answer;
using ui::Message_Kind;

namespace {

// Opens the OPC UA variables window on a temporary test project. If a file text is given, it is
// written into the project folder first, so FormShow loads it.
struct Opened_Variables {
    explicit Opened_Variables(const std::string& file_text = {}) {
        // An empty text writes no file, so the window opens with an empty table.
        if (!file_text.empty())
            project.folder.Write("OPC_UA_Server.xml", file_text);
        // FormShow fills the grid, so it must come after the file is written.
        window.FormShow();
    }
    // Reads back the file that OK saves, at the path kept in the project state.
    std::string File_Text() const { return Temp_Folder::Read(project.state.OPC_UA_Server_File); }
    bool Editable(int row, int column) const {
        // A locked Length shows up here as a cell without Qt::ItemIsEditable.
        return window.Model()->Cell_Index(row, column).flags() & Qt::ItemIsEditable;
    }
    QString At(int row, int column) const { return Cell(window, row, column); }

    // Must stay above window: members are built in declaration order, and window is built from
    // project.state.
    Test_Project project;
    ui::TFOPC_UA_Server_Access window{project.state};
};

// Wraps rows in the root element and the trailing version comment. The saved file is compared
// against the same wrapper.
std::string Variables(const std::string& rows) {
    return "<OPC_UA_Server><OPC_UA_Server_Variables>" + rows +
           "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.000-->";
}

} // namespace

class OPC_UA_Window_Test : public QObject {
    Q_OBJECT
private slots:
    // Checks the title, width, background and editor of all seven columns, plus the pick lists and
    // one hint.
    void The_Columns_Are_As_Described() {
        Opened_Variables opened;
        ui::Rule_Table_View* grid = opened.window.Grid();
        ui::Rule_Table_Model* model = opened.window.Model();
        struct Expected {
            const char* title;
            int width;
            QRgb colour;
            Cell_Editor editor;
        };
        const Expected columns[] = {
            {"Enable", 50, 0xFFD8B0, Cell_Editor::Check_Box},
            {"Type", 120, 0xE0FAFE, Cell_Editor::Pick_List},
            {"Position", 100, 0xA8FFA8, Cell_Editor::Text},
            {"Length", 100, 0xA8FFA8, Cell_Editor::Text},
            {"Name", 280, 0xFCD6F4, Cell_Editor::Text},
            {"R/W", 100, 0xFCD6F4, Cell_Editor::Pick_List},
            {"Mnemonic", 280, 0xFFFFFF, Cell_Editor::Text},
        };
        for (int i = 0; i < 7; ++i) {
            // A row far down the grid, so the colours and editors are shown to hold beyond the
            // first rows.
            const QModelIndex cell = model->index(249, i);
            QCOMPARE(model->headerData(i, Qt::Horizontal).toString(),
                     QString::fromLatin1(columns[i].title));
            QCOMPARE(grid->columnWidth(i), columns[i].width);
            // rgb() carries an opaque alpha byte, so it is masked off. For example, 0xFFFFD8B0 &
            // 0xFFFFFF gives 0xFFD8B0 for Enable.
            QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>().rgb() & 0xFFFFFF,
                     columns[i].colour);
            QCOMPARE(cell.data(ui::Rule_Table_Model::Editor_Role).toInt(), int(columns[i].editor));
        }
        QCOMPARE(model->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        // The Type list offers 13 type names.
        QCOMPARE(model->index(0, 1).data(ui::Rule_Table_Model::Picks_Role).toStringList().size(),
                 13);
        QCOMPARE(model->index(0, 5).data(ui::Rule_Table_Model::Picks_Role).toStringList(),
                 (QStringList{"Read Only", "Read/Write"}));
        // The hint for the R/W column, with the wording the window shows.
        QCOMPARE(opened.window.GridHint(6, 0),
                 QStringLiteral("Select the access of Var, Read Only or Read/Write for OPC UA "
                                "Server Variable"));
    }

    // Each row gives the type picked, the Length it must set, whether that Length is then locked,
    // and R/W before and after. An empty R/W becomes Read/Write, while a chosen one is kept.
    // String types get 10 and stay editable.
    void A_Picked_Type_Sets_Its_Length_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("length");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("access_before");
        QTest::addColumn<QString>("access_after");
        QTest::newRow("Boolean") << "Boolean"
                                 << "1" << true << ""
                                 << "Read/Write";
        QTest::newRow("Int16") << "Int16"
                               << "2" << true << "Read Only"
                               << "Read Only";
        QTest::newRow("UInt32") << "UInt32"
                                << "4" << true << ""
                                << "Read/Write";
        QTest::newRow("Double") << "Double"
                                << "8" << true << ""
                                << "Read/Write";
        QTest::newRow("String") << "String"
                                << "10" << false << ""
                                << "Read/Write";
        QTest::newRow("ByteString") << "ByteString"
                                    << "10" << false << "Read Only"
                                    << "Read Only";
    }
    void A_Picked_Type_Sets_Its_Length() {
        QFETCH(QString, type);
        QFETCH(QString, length);
        QFETCH(bool, locked);
        QFETCH(QString, access_before);
        QFETCH(QString, access_after);
        Opened_Variables opened;
        ui::Rule_Table_Model* model = opened.window.Model();
        // Chooses R/W first, so the case shows that a pick of Type leaves an existing access
        // alone.
        if (!access_before.isEmpty())
            QVERIFY(opened.window.ASGComboChange(Col_Read_Write, 3, access_before));
        // The user's way: a pick in the grid goes through the model to ASGComboChange.
        QVERIFY(model->setData(model->Cell_Index(3, Col_Type), type));
        QCOMPARE(opened.At(3, Col_Type), type);
        QCOMPARE(opened.At(3, Col_Length), length);
        // A locked Length is exactly a Length that is not editable.
        QCOMPARE(opened.Editable(3, Col_Length), !locked);
        QCOMPARE(opened.At(3, Col_Read_Write), access_after);
    }

    // Drives the real grid editor: mouse clicks open the Type list, and a pick from it must set
    // the Length as VarSetLength does.
    void The_Type_List_Of_The_Grid_Runs_VarSetLength() {
        Opened_Variables opened;
        ui::Rule_Table_View* grid = opened.window.Grid();
        // The window must be exposed before visualRect and the mouse clicks land on a painted
        // cell.
        opened.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opened.window));
        // A double click drops the list down.
        const QModelIndex type = opened.window.Model()->Cell_Index(2, Col_Type);
        const QPoint on_type = grid->visualRect(type).center();
        // The first click makes the cell current, and the double click then opens its list editor.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, on_type);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, on_type);
        auto* combo = grid->findChild<QComboBox*>();
        QVERIFY(combo);
        // QTRY_VERIFY processes events until the popup shows, since it opens asynchronously.
        QTRY_VERIFY(combo->view()->isVisible());
        combo->hidePopup();
        combo->setCurrentIndex(combo->findText("String"));
        // activated is emitted by hand, as a user pick would, so that the editor commits its
        // value.
        emit combo->activated(combo->currentIndex());
        QCOMPARE(opened.At(2, Col_Type), QStringLiteral("String"));
        QCOMPARE(opened.At(2, Col_Length), QStringLiteral("10"));
        QVERIFY(opened.Editable(2, Col_Length));

        // A typed string length is kept; a fixed-size type then takes the Length over again.
        QVERIFY(opened.window.Model()->setData(opened.window.Model()->Cell_Index(2, Col_Length),
                                               QStringLiteral("32")));
        QCOMPARE(opened.At(2, Col_Length), QStringLiteral("32"));
        // A fixed-size type overwrites the typed 32 with its own length, 2, and locks the cell.
        QVERIFY(opened.window.ASGComboChange(Col_Type, 2, QStringLiteral("Int16")));
        QCOMPARE(opened.At(2, Col_Length), QStringLiteral("2"));
        QVERIFY(!opened.Editable(2, Col_Length));
        // setData on the locked Length is refused and returns false.
        QVERIFY(!opened.window.Model()->setData(opened.window.Model()->Cell_Index(2, Col_Length),
                                                QStringLiteral("5")));
        // A name that is not in the type list is refused.
        QVERIFY(!opened.window.ASGComboChange(Col_Type, 2, QStringLiteral("Int17")));

        // Any other text leaves Length and its lock alone, and fills an empty R/W.
        opened.window.VarSetLength(QString(), 4);
        QCOMPARE(opened.At(4, Col_Length), QString());
        QVERIFY(opened.Editable(4, Col_Length));
        QCOMPARE(opened.At(4, Col_Read_Write), QStringLiteral("Read/Write"));
        opened.window.VarSetLength(QStringLiteral("Float"), 4);
        QCOMPARE(opened.At(4, Col_Length), QStringLiteral("4"));
        QVERIFY(!opened.Editable(4, Col_Length));
    }

    void A_File_Row_Keeps_Its_Length_Under_The_Lock_Of_Its_Type() {
        // Row A stores Length 3 for Int16, not 2. Row B is enabled with a lowercase n and has no
        // ReadWrite.
        const std::string file = Variables(
            "<row Enable=\"Y\" Type=\"Int16\" Position=\"10\" Length=\"3\" Name=\"A\" "
            "ReadWrite=\"Read Only\" Mnemonic=\"m\"/>"
            "<row Enable=\"n\" Type=\"String\" Position=\"20\" Length=\"32\" Name=\"B\"/>");
        Opened_Variables opened(file);
        // The loaded 3 is kept, not replaced by the type's 2, yet the cell is locked.
        QCOMPARE(opened.At(1, Col_Length), QStringLiteral("3"));
        QVERIFY(!opened.Editable(1, Col_Length));
        // The locked Length carries its own text colour.
        QCOMPARE(
            opened.window.Model()->Cell_Index(1, Col_Length).data(Qt::ForegroundRole).isValid(),
            true);
        QCOMPARE(opened.At(2, Col_Length), QStringLiteral("32"));
        QVERIFY(opened.Editable(2, Col_Length));
        // Lowercase n loads ticked and is saved as Y below. The paste test shows that uppercase N
        // loads unticked.
        QVERIFY(opened.window.Table().Checked(2, Col_Enable));
        // A missing ReadWrite stays empty on load and is saved as an empty attribute.
        QCOMPARE(opened.At(2, Col_Read_Write), QString());

        // Delete leaves the locked Length alone.
        opened.window.Grid()->selectRow(0);
        // Delete empties Name and Position but keeps Type and the locked Length.
        QTest::keyClick(opened.window.Grid(), Qt::Key_Delete);
        QCOMPARE(opened.At(1, Col_Length), QStringLiteral("3"));
        QCOMPARE(opened.At(1, Col_Name), QString());
        QCOMPARE(opened.At(1, Col_Type), QStringLiteral("Int16"));
        QCOMPARE(opened.At(1, Col_Position), QString());
        // Refills the cleared cells, so the saved row matches the file as it was loaded.
        for (auto [column, text] : {std::pair{Col_Position, "10"}, std::pair{Col_Name, "A"},
                                    std::pair{Col_Mnemonic, "m"}})
            QVERIFY(opened.window.Model()->setData(opened.window.Model()->Cell_Index(1, column),
                                                   QString::fromLatin1(text)));

        // OK saves the file and accepts the dialog.
        opened.window.Btn_OKClick();
        QCOMPARE(opened.window.result(), int(QDialog::Accepted));
        // Only the two filled rows are written. Every attribute is written, empty ones included,
        // and row A keeps its Length 3.
        QCOMPARE(opened.File_Text(),
                 Variables("<row Enable=\"Y\" Type=\"Int16\" Position=\"10\" Length=\"3\" "
                           "Name=\"A\" ReadWrite=\"Read Only\" Mnemonic=\"m\"/>"
                           "<row Enable=\"Y\" Type=\"String\" Position=\"20\" Length=\"32\" "
                           "Name=\"B\" ReadWrite=\"\" Mnemonic=\"\"/>"));
    }

    void Emptied_Rows_Come_Back_Enabled() {
        // 250 rows fill the list, so an insert must push the last row out.
        Opened_Variables opened(Variables_File(250));
        Recording_Messages messages;
        ui::Rule_Table_Model* model = opened.window.Model();
        for (int row : {1, 250})
            QVERIFY(opened.window.Table().Checked(row, Col_Enable));
        // Unticks row 3 and the last row, to follow where each one moves.
        for (int row : {3, 250})
            QVERIFY(model->setData(model->Cell_Index(row, Col_Enable), Qt::Unchecked,
                                   Qt::CheckStateRole));

        Select(opened.window, 3, Col_Name);
        messages.Answer(Message_Answer::Yes); // row 250 falls off the full list
        // The new row at 3 is ticked with an editable Length. The unticked row moves to 4 with its
        // locked Length.
        opened.window.Btn_InsRowClick();
        QVERIFY(opened.window.Table().Checked(3, Col_Enable));
        QVERIFY(opened.Editable(3, Col_Length));
        QVERIFY(!opened.window.Table().Checked(4, Col_Enable));
        QVERIFY(!opened.Editable(4, Col_Length));

        messages.Answer(Message_Answer::Yes);
        Select(opened.window, 1, Col_Name);
        // After the Yes, deleting row 1 shifts everything up and adds an empty, ticked row at 250
        // with an editable Length.
        opened.window.Btn_DelRowClick();
        QCOMPARE(messages.Last(), QStringLiteral("Are you sure to delete the Row number 1"));
        QVERIFY(opened.window.Table().Checked(250, Col_Enable));
        QCOMPARE(opened.At(250, Col_Name), QString());
        QVERIFY(opened.Editable(250, Col_Length));
        QVERIFY(!opened.window.Table().Checked(3, Col_Enable)); // the unticked row moved up
    }

    // Copy and paste carry a row's Length, lock, access and Enable state with it. They do not
    // reset them from the type.
    void A_Paste_Keeps_The_Pasted_Length() {
        const std::string file = Variables(
            "<row Type=\"String\" Position=\"0\" Length=\"32\" Name=\"S\" ReadWrite=\"Read Only\"/>"
            "<row Enable=\"N\" Type=\"Int16\" Position=\"40\" Length=\"3\" Name=\"I\"/>");
        Opened_Variables opened(file);
        Recording_Messages messages;
        // Copies row 1 to row 5 and row 2 to row 6, each with a fresh copy before its paste.
        for (auto [from, to] : {std::pair{1, 5}, std::pair{2, 6}}) {
            Select(opened.window, from, Col_Name);
            opened.window.Btn_CopyRowClick();
            Select(opened.window, to, Col_Name);
            opened.window.Btn_PasteRowClick();
        }
        // Pasting onto empty rows asks nothing.
        QVERIFY(messages.shown.empty());
        // The String Length 32 is kept and stays editable. The Int16 Length 3 is kept and stays
        // locked.
        QCOMPARE(opened.At(5, Col_Length), QStringLiteral("32"));
        QVERIFY(opened.Editable(5, Col_Length));
        QCOMPARE(opened.At(5, Col_Read_Write), QStringLiteral("Read Only"));
        QCOMPARE(opened.At(6, Col_Length), QStringLiteral("3"));
        QVERIFY(!opened.Editable(6, Col_Length));
        QVERIFY(!opened.window.Table().Checked(6, Col_Enable));
    }

    // OK checks the Position of enabled typed rows before saving: 2000 is refused, 1999 passes.
    void OK_Checks_The_Positions_Before_It_Saves() {
        Opened_Variables opened;
        Recording_Messages messages;
        ui::Rule_Table_Model* model = opened.window.Model();
        auto put = [&](int row, int column, const char* text) {
            QVERIFY(model->setData(model->Cell_Index(row, column), QString::fromLatin1(text)));
        };
        put(1, Col_Type, "UInt16");
        put(1, Col_Position, "2000");
        put(1, Col_Name, "Speed");
        // Row 3 has a type below the free row 2, so it is still checked.
        put(3, Col_Type, "Byte"); // below a free row: checked, never written
        put(3, Col_Position, "0x7CF");

        opened.window.Btn_OKClick();
        // Only the first bad row is reported. Nothing is written, and the cell keeps its text.
        QCOMPARE(messages.shown.size(), size_t{1});
        QVERIFY(messages.shown[0].kind == Message_Kind::Error);
        QCOMPARE(messages.Last(),
                 QStringLiteral("Error row 1!! Position Must be Between 0 and 2000"));
        QVERIFY(!std::filesystem::exists(opened.project.state.OPC_UA_Server_File));
        QCOMPARE(opened.At(1, Col_Position), QStringLiteral("2000"));

        // With row 1 fixed, row 3's now-empty Position fails the check.
        put(3, Col_Position, "");
        put(1, Col_Position, "1999");
        opened.window.Btn_OKClick();
        QCOMPARE(messages.Last(),
                 QStringLiteral("Error row 3!! Position Must be Between 0 and 2000"));

        // A disabled row is not checked, and is written with its empty Position.
        QVERIFY(
            model->setData(model->Cell_Index(3, Col_Enable), Qt::Unchecked, Qt::CheckStateRole));
        put(2, Col_Type, "Boolean");
        QVERIFY(
            model->setData(model->Cell_Index(2, Col_Enable), Qt::Unchecked, Qt::CheckStateRole));
        opened.window.Btn_OKClick();
        // No new message was shown, so the save went through.
        QCOMPARE(messages.shown.size(), size_t{2});
        QCOMPARE(opened.window.result(), int(QDialog::Accepted));
        QCOMPARE(opened.File_Text(),
                 Variables("<row Enable=\"Y\" Type=\"UInt16\" Position=\"1999\" Length=\"2\" "
                           "Name=\"Speed\" ReadWrite=\"Read/Write\" Mnemonic=\"\"/>"
                           "<row Enable=\"N\" Type=\"Boolean\" Position=\"\" Length=\"1\" "
                           "Name=\"\" ReadWrite=\"Read/Write\" Mnemonic=\"\"/>"
                           "<row Enable=\"N\" Type=\"Byte\" Position=\"\" Length=\"1\" "
                           "Name=\"\" ReadWrite=\"Read/Write\" Mnemonic=\"\"/>"));
    }

    // Both options are switched on after opening. Even so, Enter must neither move the cell nor
    // press OK, and a header double click must not resize.
    void The_OPC_UA_Grid_Has_No_Enter_Jump_Or_Title_Fit() {
        Opened_Variables opened(Variables_File(3));
        opened.project.state.Enable_Jump_Field_Tables = true;
        opened.project.state.Double_Click_Auto_Size = true;
        Select(opened.window, 250, 7);
        QTest::keyClick(opened.window.Grid(), Qt::Key_Return);
        QCOMPARE(opened.window.Grid()->Current_Cell(), (Cell_Position{250, 7}));
        // The window was never shown, so a hidden window also shows that it was not accepted.
        QVERIFY(opened.window.isHidden()); // nor did Enter press OK
        emit opened.window.Grid()->horizontalHeader()->sectionDoubleClicked(4);
        // The Name column keeps its 280 width.
        QCOMPARE(opened.window.Grid()->columnWidth(4), 280);
    }
};

// Creates the application and runs every slot, including the one that needs a shown window.
QTEST_MAIN(OPC_UA_Window_Test)
#include "test_ui_opcua_window.moc"
