// The marks of the list grids: a cell with a warning gets a coloured corner and the warning as
// its hint while the user types, undo and redo take the marks along without holding them, and
// a language change reaches them.
#include "opcua/opcua_variables.h"
#include "recording_messages.h"
#include "rule_window_support.h"

#include <QImage>
#include <QtTest>

using namespace zr9;
using namespace zr9::test;

namespace {

constexpr int Receive_PGN = 2, Receive_SA = 3;

// The colour of the corner, as the grid paints it.
const QColor Mark_Colour{0xE0, 0x60, 0x00};

// Types into a cell as the grid's editor would hand the entry over.
void Type(ui::Rule_Table_Window& window, int row, int column, const char* text) {
    QVERIFY(
        window.Model()->setData(window.Model()->Cell_Index(row, column), QString::fromUtf8(text)));
}

QString Mark(const ui::Rule_Table_Window& window, int row, int column) {
    return window.Model()
        ->Cell_Index(row, column)
        .data(ui::Rule_Table_Model::Warning_Role)
        .toString();
}

// The pixel just inside the top right corner of a cell, as the window shows it.
QColor Corner_Pixel(ui::Rule_Table_Window& window, int row, int column) {
    const QRect cell = window.Grid()->visualRect(window.Model()->Cell_Index(row, column));
    const QImage shown = window.Grid()->viewport()->grab().toImage();
    return shown.pixelColor(cell.right() - 4, cell.top() + 1);
}

} // namespace

class Warning_Marks_Test : public QObject {
    Q_OBJECT
private slots:
    void Typing_Marks_The_Cells_With_A_Warning_And_Undo_Takes_The_Marks_Along() {
        Test_Project project;
        Recording_Messages messages;
        ui::TFOPC_UA_Server_Access window(project.state);
        window.FormShow();
        for (auto [row, position, name] :
             {std::tuple{1, "0", "Speed"}, std::tuple{2, "1", "Speed"}}) {
            Type(window, row, Col_Type, "Int16");
            Type(window, row, Col_Position, position);
            Type(window, row, Col_Name, name);
        }
        const QString overlap = QStringLiteral("Byte 1 is also used by the variable in row 2");
        const QString twin = QStringLiteral("The name \"Speed\" is also used by the variable in "
                                            "row 1; OPC UA names in one folder must differ");
        QCOMPARE(Mark(window, 1, Col_Position), overlap);
        QCOMPARE(Mark(window, 2, Col_Name), twin);
        QCOMPARE(Mark(window, 2, Col_Type), QString());
        // The warning is the cell's hint, as the grid shows it under the pointer.
        QCOMPARE(window.GridHint(Col_Position, 1), overlap);
        QCOMPARE(window.Model()->Cell_Index(1, Col_Position).data(Qt::ToolTipRole).toString(),
                 overlap);
        QVERIFY(!window.Model()->Cell_Index(1, Col_Length).data(Qt::ToolTipRole).isValid());
        // The title cells keep the column hints.
        QCOMPARE(window.GridHint(Col_Position, 0),
                 QStringLiteral("Insert the Internal array Position of OPC UA Server Variable"));

        // Six edits, six steps: the marks are no steps of their own.
        QCOMPARE(window.Model()->Undo_Stack().count(), 6);
        window.Undo();
        QCOMPARE(Mark(window, 2, Col_Name),
                 QStringLiteral("The variable has no name; the OPC UA server publishes every "
                                "variable by its name"));
        QCOMPARE(Mark(window, 1, Col_Position), overlap);
        window.Undo();
        QCOMPARE(Mark(window, 1, Col_Position), QString());
        window.Redo();
        window.Redo();
        QCOMPARE(Mark(window, 1, Col_Position), overlap);
        QCOMPARE(Mark(window, 2, Col_Name), twin);
        QCOMPARE(window.Model()->Undo_Stack().count(), 6);

        // Moving the variable away clears both of its rows' marks.
        Type(window, 2, Col_Position, "2");
        QCOMPARE(Mark(window, 1, Col_Position), QString());
        QCOMPARE(Mark(window, 2, Col_Position), QString());

        // Warnings never block: OK saves the list as typed.
        window.Btn_OKClick();
        QVERIFY(messages.shown.empty());
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    void A_Language_Change_Reaches_The_Marks() {
        Test_Project project;
        project.folder.Write("OPC_UA_Server.xml",
                             "<OPC_UA_Server><OPC_UA_Server_Variables><row Enable=\"Y\" "
                             "Type=\"SByte\" Position=\"0\" Length=\"1\" Name=\"A\"/>"
                             "</OPC_UA_Server_Variables></OPC_UA_Server>");
        ui::TFOPC_UA_Server_Access window(project.state);
        window.FormShow();
        QVERIFY(Mark(window, 1, Col_Type).endsWith("Did you mean \"Signed Byte\"?"));
        project.state.Texts.Set_Text(3957, "\"%s\" ist kein Typ der Liste; gemeint ist \"%s\"?");
        window.Set_Lang();
        QCOMPARE(Mark(window, 1, Col_Type),
                 QStringLiteral("\"SByte\" ist kein Typ der Liste; gemeint ist \"Signed Byte\"?"));
    }

    void The_Corner_Of_A_Marked_Cell_Is_Coloured() {
        Test_Project project;
        project.folder.Write("J1939_Rec_Frames.xml", Receive_File(3));
        Recording_Messages messages;
        ui::TFReceiveJ1939 window(project.state);
        window.FormShow();
        window.resize(900, 360);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Row 2 becomes a PDU1 group addressed to 5, and row 3 the same frame as row 2.
        Type(window, 2, Receive_PGN, "0xEF05");
        Type(window, 3, Receive_PGN, "61189");
        QVERIFY(Mark(window, 2, Receive_PGN)
                    .startsWith("PGN 0xEF05 has the PDU format 239, below 240 (PDU1): its low byte "
                                "is the destination "
                                "address 5"));
        QVERIFY(Mark(window, 2, Receive_PGN)
                    .endsWith("\nThe same frame (Data Page 0, PGN 0xEF05, Source Address 0) is "
                              "also in row 3"));
        Select(window, 1, 5);
        QCoreApplication::processEvents();
        QCOMPARE(Corner_Pixel(window, 2, Receive_PGN), Mark_Colour);
        QVERIFY(Corner_Pixel(window, 2, Receive_SA) != Mark_Colour);
        Save_Screenshot(window, "TFReceiveJ1939_Warnings");
        window.Btn_CancelClick();
    }

    void Screenshot_Of_The_Marks_On_The_Variables() {
        Test_Project project;
        project.folder.Write(
            "OPC_UA_Server.xml",
            "<OPC_UA_Server><OPC_UA_Server_Variables>"
            "<row Enable=\"Y\" Type=\"UInt16\" Position=\"0\" Length=\"2\" Name=\"EngineSpeed\" "
            "ReadWrite=\"Read Only\"/>"
            "<row Enable=\"Y\" Type=\"SByte\" Position=\"1\" Length=\"1\" Name=\"Gear\" "
            "ReadWrite=\"Read Only\"/>"
            "<row Enable=\"Y\" Type=\"Int16\" Position=\"8\" Length=\"3\" Name=\"EngineSpeed\" "
            "ReadWrite=\"Read Only\"/>"
            "<row Enable=\"Y\" Type=\"String\" Position=\"1995\" Length=\"10\" Name=\"\" "
            "ReadWrite=\"Read Only\"/>"
            "</OPC_UA_Server_Variables></OPC_UA_Server>");
        Recording_Messages messages;
        ui::TFOPC_UA_Server_Access window(project.state);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Select(window, 6, 1);
        QCoreApplication::processEvents();
        for (auto [row, column] :
             {std::pair{1, Col_Position}, std::pair{2, Col_Type}, std::pair{3, Col_Length},
              std::pair{3, Col_Name}, std::pair{4, Col_Position}, std::pair{4, Col_Name}}) {
            QVERIFY2(!Mark(window, row, column).isEmpty(),
                     qPrintable(QStringLiteral("row %1, column %2").arg(row).arg(column)));
            QCOMPARE(Corner_Pixel(window, row, column), Mark_Colour);
        }
        Save_Screenshot(window, "TFOPC_UA_Server_Access_Warnings");
        window.Btn_CancelClick();
    }
};

QTEST_MAIN(Warning_Marks_Test)
#include "test_ui_warning_marks.moc"
