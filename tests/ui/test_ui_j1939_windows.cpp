// The J1939 receive and transmit frame windows: their columns, the defaults of an opened
// file, the checks before saving with their row messages, the file written, and the grid's
// clicks, title fit and Enter jump.
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"
#include "recording_messages.h"
#include "rule_window_support.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

using namespace zr9;
using namespace zr9::test;
using ui::Message_Answer;
using ui::Message_Kind;

namespace {

// The two entries of Window_Kinds for the J1939 windows.
const Window_Kind& Receive = Window_Kinds[1];
const Window_Kind& Transmit = Window_Kinds[2];

// Reads the "kind" column of the current data row, so it can be used only inside a data-driven
// test whose data declares that column.
const Window_Kind& Kind() {
    QFETCH(int, kind);
    return Window_Kinds[kind];
}

// One data row per J1939 kind, for tests that need nothing more.
void Add_Kinds() {
    QTest::addColumn<int>("kind");
    QTest::newRow("Receive") << 1;
    QTest::newRow("Transmit") << 2;
}

struct Opened_Frames {
    // With empty text no file is written. The window is loaded but not shown; tests that send
    // events show it themselves.
    Opened_Frames(const Window_Kind& kind, const std::string& file_text) : kind(kind) {
        if (!file_text.empty())
            project.folder.Write(kind.file_name, file_text);
        window = kind.make(project.state);
        window->FormShow();
    }
    std::string File_Text() const { return Temp_Folder::Read(project.state.*kind.file); }
    // The ten cells of one row as text, counted from 1.
    QStringList Row(int row) const {
        QStringList cells;
        for (int column = 1; column <= 10; ++column)
            cells << Cell(*window, row, column);
        return cells;
    }

    const Window_Kind& kind;
    Test_Project project;
    std::unique_ptr<ui::Rule_Table_Window> window;
};

// A key column of 2 marks the receive kind and picks its root element. The row is repeated count
// times, and the version comment follows the root. Example: count 1 gives "<Receive_J1939>" + row
// + "</Receive_J1939><!--SW_VERSION = 1.000-->".
std::string Frames(const Window_Kind& kind, const std::string& row, int count) {
    const std::string root = kind.key_column == 2 ? "Receive_J1939" : "Transmit_J1939";
    std::string text = "<" + root + ">";
    for (int i = 0; i < count; ++i)
        text += row;
    return text + "</" + root + "><!--SW_VERSION = 1.000-->";
}

// A valid receive frame that the tests use as the good first frame and repeat to reach the byte
// limit.
const std::string Receive_8_Bytes = "<row DP=\"0\" PGN=\"61444\" SA=\"0\" TP=\"N\" TP_Start=\"\" "
                                    "TP_NByte=\"\" Delete=\"N\" OnRequest=\"N\" OnReq_Time=\"\" "
                                    "Mnemonic=\"\"/>";
// The transmit counterpart, used the same way.
const std::string Transmit_8_Bytes = "<row Priority=\"6\" DP=\"0\" PGN=\"65280\" SA=\"39\" "
                                     "TP_NByte=\"8\" On_Request=\"Y\" On_Data_Change=\"N\" "
                                     "On_Timer=\"N\" SendTimer=\"\" Mnemonic=\"\"/>";

} // namespace

class J1939_Windows_Test : public QObject {
    Q_OBJECT
private slots:
    void The_Columns_Are_As_Described_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("editors"); // 0 text, 1 pick list, 2 check box
        // Centred cells are listed by column number from 1. For Receive they are columns 4, 7 and
        // 8, its three check box columns; Transmit lists none.
        QTest::addColumn<QList<int>>("centred");
        QTest::newRow("Receive") << 1 << QStringList{"Data Page",      "PGN",
                                                     "Source Address", "Transport Protocol",
                                                     "Start Byte",     "N Byte",
                                                     "Cancel Data",    "On Request",
                                                     "Time(ms)",       "Mnemonic"}
                                 << QList<int>{65, 85, 95, 113, 65, 55, 75, 75, 65, 120}
                                 << QList<int>{1, 0, 0, 2, 0, 0, 2, 2, 0, 0} << QList<int>{4, 7, 8};
        QTest::newRow("Transmit") << 2 << QStringList{"Priority",       "Data Page", "PGN",
                                                      "Source Address", "N Bytes",   "Request",
                                                      "Data Change",    "On Timer",  "Send Timer",
                                                      "Mnemonic"}
                                  << QList<int>{50, 65, 85, 95, 60, 55, 80, 60, 70, 115}
                                  << QList<int>{0, 1, 0, 0, 0, 2, 2, 2, 0, 0} << QList<int>{};
    }
    void The_Columns_Are_As_Described() {
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, editors);
        QFETCH(QList<int>, centred);
        Opened_Frames opened(Kind(), {});
        ui::Rule_Table_Model* model = opened.window->Model();
        for (int i = 0; i < 10; ++i) {
            // Model rows count from 0, so 511 is the 512th row, the last one, and the settings are
            // checked there too.
            const QModelIndex cell = model->index(511, i);
            QCOMPARE(model->headerData(i, Qt::Horizontal).toString(), titles[i]);
            QCOMPARE(opened.window->Grid()->columnWidth(i), widths[i]);
            QCOMPARE(cell.data(ui::Rule_Table_Model::Editor_Role).toInt(), editors[i]);
            // A cell counts as centred only with exactly AlignCenter, and it must be so just for
            // the listed columns.
            QCOMPARE(cell.data(Qt::TextAlignmentRole).toInt() == int(Qt::AlignCenter),
                     centred.contains(i + 1));
        }
        // indexOf(1) finds the first pick list column, Data Page in both kinds, and its picks are
        // "0" and "1".
        QCOMPARE(model->index(0, editors.indexOf(1)).data(ui::Rule_Table_Model::Picks_Role),
                 QVariant(QStringList{"0", "1"}));
        // The hint for column 10, the Mnemonic column, at row 0.
        QCOMPARE(opened.window->GridHint(10, 0),
                 QStringLiteral("Insert a description of the CAN Frame"));
    }

    void An_Opened_File_Gets_Its_Defaults_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("cells");
        // A missing attribute takes its default, such as N for Transport Protocol and 1000 for
        // Time(ms).
        QTest::newRow("Receive, no attributes")
            << 1 << "<row PGN=\"1\"/>"
            << QStringList{"", "1", "", "N", "", "", "N", "N", "1000", ""};
        // An attribute present but empty stays empty, while Cancel Data and On Request, left out
        // here, still show N.
        QTest::newRow("Receive, empty attributes")
            << 1 << "<row PGN=\"1\" TP=\"\" OnReq_Time=\"\"/>"
            << QStringList{"", "1", "", "", "", "", "N", "N", "", ""};
        // Without attributes a transmit row has 8 in N Bytes and N in its three check columns.
        QTest::newRow("Transmit, no attributes")
            << 2 << "<row Priority=\"3\"/>"
            << QStringList{"3", "", "", "", "8", "N", "N", "N", "", ""};
        // T_Type On Timer sets only On Timer, and the On_Request and On_Data_Change attributes
        // written as Y show as N.
        QTest::newRow("Transmit, T_Type On Timer")
            << 2
            << "<row PGN=\"2\" TP_NByte=\"4\" T_Type=\"On Timer\" On_Request=\"Y\" "
               "On_Data_Change=\"Y\" SendTimer=\"50\"/>"
            << QStringList{"", "", "2", "", "4", "N", "N", "Y", "50", ""};
        // T_Type matches its item whatever the case of its letters.
        QTest::newRow("Transmit, T_Type in any case")
            << 2 << "<row PGN=\"2\" T_Type=\"on data CHANGE\"/>"
            << QStringList{"", "", "2", "", "8", "N", "Y", "N", "", ""};
        // A T_Type naming no known option leaves all three columns N, and On_Request is still not
        // read.
        QTest::newRow("Transmit, unknown T_Type")
            << 2 << "<row PGN=\"2\" T_Type=\"On Request\" On_Request=\"Y\"/>"
            << QStringList{"", "", "2", "", "8", "N", "N", "N", "", ""};
    }
    void An_Opened_File_Gets_Its_Defaults() {
        QFETCH(QString, row);
        QFETCH(QStringList, cells);
        Opened_Frames opened(Kind(), Frames(Kind(), row.toStdString(), 1));
        QCOMPARE(opened.Row(1), cells);
        // Only one frame was written, so row 2 is empty.
        QCOMPARE(opened.Row(2), QStringList(10, QString()));
    }

    void OK_Shows_The_First_Failed_Check_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("rows"); // row elements after a first good frame
        QTest::addColumn<QString>("message");
        const QString receive_frame = QString::fromStdString(Receive_8_Bytes);
        const QString transmit_frame = QString::fromStdString(Transmit_8_Bytes);
        // Worked through: one good frame plus 180 repeats is 181 frames. The message's 1440 is 180
        // frames of 8 bytes, so frame 181 is the first too many.
        QTest::newRow("181st receive frame of 8 bytes")
            << 1 << receive_frame.repeated(180)
            << "Error!! Too many bytes of data, the max number is 1440";
        // Likewise 64 × 8 = 512, and the 65th transmit frame goes past it.
        QTest::newRow("65th transmit frame of 8 bytes")
            << 2 << transmit_frame.repeated(64)
            << "Error!! Too many bytes of data, the max number is 512";
        // The changed frame is the second row, so the message names row 2.
        QTest::newRow("receive PGN 65536")
            << 1 << QString(receive_frame).replace("61444", "65536")
            << "Error in row 2!! PGN must be between 0x0000 and 0xFFFF";
        QTest::newRow("receive address 240")
            << 1 << QString(receive_frame).replace("SA=\"0\"", "SA=\"240\"")
            << "Error in row 2!! Source Address must be between 0 and 239";
        QTest::newRow("receive request time 1")
            << 1
            << QString(receive_frame)
                   .replace("OnRequest=\"N\"", "OnRequest=\"Y\"")
                   .replace("OnReq_Time=\"\"", "OnReq_Time=\"1\"")
            << "Error in row 2!! Time(ms) must be between 0 and 10000000";
        QTest::newRow("transmit priority 8")
            << 2 << QString(transmit_frame).replace("Priority=\"6\"", "Priority=\"8\"")
            << "Error in row 2!! Priority must be between 0 and 7";
        QTest::newRow("transmit 0 bytes")
            << 2 << QString(transmit_frame).replace("TP_NByte=\"8\"", "TP_NByte=\"0\"")
            << "Error in row 2!! Num Byte must be between 0 and 512";
        QTest::newRow("transmit timer 65536")
            << 2
            << QString(transmit_frame)
                   .replace("On_Timer=\"N\"", "On_Timer=\"Y\"")
                   .replace("SendTimer=\"\"", "SendTimer=\"65536\"")
            << "Error in row 2!! Send Timer must be between 1 and 65535 ms";
    }
    void OK_Shows_The_First_Failed_Check() {
        QFETCH(QString, rows);
        QFETCH(QString, message);
        const Window_Kind& kind = Kind();
        // The first frame is taken by the kind, and Frames wraps the joined rows once.
        const std::string first = kind.key_column == 2 ? Receive_8_Bytes : Transmit_8_Bytes;
        const std::string file = Frames(kind, first + rows.toStdString(), 1);
        Opened_Frames opened(kind, file);
        Recording_Messages messages;
        opened.window->show();
        opened.window->Btn_OKClick();
        QCOMPARE(messages.shown.size(), size_t{1});
        QVERIFY(messages.shown[0].kind == Message_Kind::Error);
        QCOMPARE(messages.Last(), message);
        QVERIFY(opened.window->isVisible());
        // A refused save leaves the file exactly as it was opened.
        QCOMPARE(opened.File_Text(), file);

        // One frame less passes.
        Select(*opened.window, 2, 1);
        // Deleting the last added row leaves 180 or 64 frames for the limit cases and removes the
        // bad frame in the others. Two messages then means the first error plus the delete
        // question: the save itself showed nothing.
        messages.Answer(Message_Answer::Yes);
        opened.window->Btn_DelRowClick();
        opened.window->Btn_OKClick();
        QCOMPARE(messages.shown.size(), size_t{2});
        QCOMPARE(opened.window->result(), int(QDialog::Accepted));
    }

    void OK_Writes_The_List_Up_To_Its_First_Free_Row_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("written");
        QTest::newRow("Receive")
            << 1 << QStringList{"1", "0xFEEC", "0", "Y", "0", "20", "", "Y", "10000", "VI"}
            << "<Receive_J1939><row DP=\"1\" PGN=\"0xFEEC\" SA=\"0\" TP=\"Y\" TP_Start=\"0\" "
               "TP_NByte=\"20\" Delete=\"\" OnRequest=\"Y\" OnReq_Time=\"10000\" "
               "Mnemonic=\"VI\"/></Receive_J1939><!--SW_VERSION = 1.000-->";
        QTest::newRow("Transmit")
            << 2 << QStringList{"7", "0", "0x1FFFF", "255", "512", "", "Y", "N", "", "all"}
            << "<Transmit_J1939><row Priority=\"7\" DP=\"0\" PGN=\"0x1FFFF\" SA=\"255\" "
               "TP_NByte=\"512\" On_Request=\"\" On_Data_Change=\"Y\" On_Timer=\"N\" "
               "SendTimer=\"\" Mnemonic=\"all\"/></Transmit_J1939><!--SW_VERSION = 1.000-->";
    }
    void OK_Writes_The_List_Up_To_Its_First_Free_Row() {
        QFETCH(QStringList, cells);
        QFETCH(QString, written);
        Opened_Frames opened(Kind(), {});
        Recording_Messages messages;
        ui::Rule_Table_Model* model = opened.window->Model();
        for (int column = 1; column <= 10; ++column) {
            const QModelIndex cell = model->Cell_Index(1, column);
            // Check box cells take their state from "Y"; an empty value leaves the box untouched,
            // and an untouched box is written as an empty attribute, as in Delete and On_Request
            // below.
            if (cell.flags() & Qt::ItemIsUserCheckable) {
                if (!cells[column - 1].isEmpty())
                    QVERIFY(model->setData(cell,
                                           cells[column - 1] == "Y" ? Qt::Checked : Qt::Unchecked,
                                           Qt::CheckStateRole));
            } else {
                QVERIFY(model->setData(cell, cells[column - 1]));
            }
        }
        // Row 3 lies after the first free row: OK says it would not be saved, and goes back.
        QVERIFY(model->setData(model->Cell_Index(3, Kind().key_column), QStringLiteral("x")));
        // Row 3 got a key while row 2 stayed free, so the save asks about the gap, and No goes
        // back.
        messages.Answer(ui::Message_Answer::No); // Go Back
        opened.window->Btn_OKClick();
        QCOMPARE(messages.Last(), QStringLiteral("Row 2 is free, so the list ends there; these "
                                                 "rows would not be saved: 3.\n\nClose the gaps? "
                                                 "The rows move up and keep their order."));
        // The window opened without a file, and going back writes none.
        QVERIFY(!std::filesystem::exists(opened.project.state.*Kind().file));
        // Without that row the list is saved as typed.
        opened.window->Undo();
        // Only messages from the next save are counted.
        messages.Clear();
        opened.window->Btn_OKClick();
        QVERIFY(messages.shown.empty());
        QCOMPARE(opened.window->result(), int(QDialog::Accepted));
        // Cells are written as typed, such as PGN "0xFEEC", with the untouched check boxes as
        // empty attributes.
        QCOMPARE(QString::fromStdString(opened.File_Text()), written);
    }

    void Insert_Empties_The_Row_Completely_data() { Add_Kinds(); }
    void Insert_Empties_The_Row_Completely() {
        Opened_Frames opened(Kind(), Kind().rows_file(4));
        const QStringList second = opened.Row(2);
        Select(*opened.window, 2, 5);
        // Inserting at row 2 from column 5 gives a wholly empty row, without defaults, and moves
        // old row 2 to row 3.
        opened.window->Btn_InsRowClick();
        QCOMPARE(opened.Row(2), QStringList(10, QString()));
        QCOMPARE(opened.Row(3), second);
    }

    void Enter_Moves_To_The_Next_Field_When_Chosen_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("jump");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("next_row");
        QTest::addColumn<int>("next_column");
        for (int kind : {1, 2}) {
            const QByteArray name = Window_Kinds[kind].name;
            // With the option on, Return from the last cell of row 512 wraps to row 1, column 1;
            // from column 4 it goes to column 5; from column 10 it goes to column 1 of the next
            // row. With it off, nothing moves.
            QTest::newRow(name + ", last cell to row 1") << kind << true << 512 << 10 << 1 << 1;
            QTest::newRow(name + ", next column") << kind << true << 3 << 4 << 3 << 5;
            QTest::newRow(name + ", next row") << kind << true << 3 << 10 << 4 << 1;
            QTest::newRow(name + ", option off") << kind << false << 512 << 10 << 512 << 10;
        }
    }
    void Enter_Moves_To_The_Next_Field_When_Chosen() {
        QFETCH(bool, jump);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, next_row);
        QFETCH(int, next_column);
        Opened_Frames opened(Kind(), Kind().rows_file(3));
        opened.project.state.Enable_Jump_Field_Tables = jump;
        Select(*opened.window, row, column);
        // KeyPress returns whether the window took the key: Return only when the jump option is
        // on, and Tab never.
        QCOMPARE(opened.window->KeyPress(Qt::Key_Return), jump);
        QCOMPARE(opened.window->Grid()->Current_Cell(), (Cell_Position{next_row, next_column}));
        QVERIFY(!opened.window->KeyPress(Qt::Key_Tab));
    }

    void Enter_Ends_An_Edit_And_Moves_On_data() { Add_Kinds(); }
    void Enter_Ends_An_Edit_And_Moves_On() {
        Opened_Frames opened(Kind(), Kind().rows_file(3));
        opened.project.state.Enable_Jump_Field_Tables = true;
        ui::Rule_Table_View* grid = opened.window->Grid();
        opened.window->show();
        QApplication::setActiveWindow(opened.window.get());
        QVERIFY(QTest::qWaitForWindowActive(opened.window.get()));
        grid->setFocus();
        const int key = Kind().key_column;
        Select(*opened.window, 2, key);
        // A digit opens a line editor holding it.
        QTest::keyClick(grid, Qt::Key_7);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(Cell(*opened.window, 2, key), QStringLiteral("7"));
        // Return commits the edit and moves one column right; Return again on the grid moves on
        // once more.
        QCOMPARE(grid->Current_Cell(), (Cell_Position{2, key + 1}));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->Current_Cell(), (Cell_Position{2, key + 2}));
        // Return is used by the grid and does not close the window.
        QVERIFY(opened.window->isVisible());
    }

    void A_Click_On_A_Row_Number_Selects_The_Row_data() { Add_Kinds(); }
    void A_Click_On_A_Row_Number_Selects_The_Row() {
        Opened_Frames opened(Kind(), Kind().rows_file(3));
        ui::Rule_Table_View* grid = opened.window->Grid();
        opened.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(opened.window.get()));
        // Column 0 is the row numbers, so a click there selects row 7, which is view row 6 from 0.
        opened.window->ClickCell(0, 7);
        QVERIFY(grid->selectionModel()->isRowSelected(6, {}));
        QCOMPARE(opened.window->Selected_Row(), 7);
        // A click on an ordinary cell keeps the selected row.
        opened.window->ClickCell(3, 9); // elsewhere nothing special
        QCOMPARE(opened.window->Selected_Row(), 7);

        QHeaderView* numbers = grid->verticalHeader();
        // A real click 5 pixels into header section 1 selects the second row.
        QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {},
                          QPoint(10, numbers->sectionViewportPosition(1) + 5));
        QVERIFY(grid->selectionModel()->isRowSelected(1, {}));
        QCOMPARE(opened.window->Selected_Row(), 2);
    }

    void A_Double_Click_On_A_Title_Fits_The_Column_When_Chosen_data() { Add_Kinds(); }
    void A_Double_Click_On_A_Title_Fits_The_Column_When_Chosen() {
        Opened_Frames opened(Kind(), Kind().rows_file(3));
        ui::Rule_Table_View* grid = opened.window->Grid();
        opened.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(opened.window.get()));
        // A long text in row 300, column 10, gives the fit something wider than the title.
        QVERIFY(opened.window->Model()->setData(opened.window->Model()->Cell_Index(300, 10),
                                                QString(60, QChar('W'))));
        const int width = grid->columnWidth(9);

        // DblClickCell takes the column first, then the row; row 0 is the title row.
        opened.window->DblClickCell(10, 0); // option off
        QCOMPARE(grid->columnWidth(9), width);
        opened.project.state.Double_Click_Auto_Size = true;
        opened.window->DblClickCell(10, 300); // not a title
        QCOMPARE(grid->columnWidth(9), width);
        // The header's double-click signal on section 9 is the title of column 10. With the option
        // on it fits the column, to more than twice its width, and a failure prints the width.
        emit grid->horizontalHeader()->sectionDoubleClicked(9);
        QVERIFY2(grid->columnWidth(9) > 2 * width,
                 qPrintable(QString::number(grid->columnWidth(9))));

        // Narrower, too.
        grid->setColumnWidth(0, 400);
        // The fit also narrows a column set wider than its contents need.
        opened.window->DblClickCell(1, 0);
        QVERIFY(grid->columnWidth(0) < 400);
    }
};

QTEST_MAIN(J1939_Windows_Test)
#include "test_ui_j1939_windows.moc"
