// What the three list windows share: the layout, the opening, OK and Cancel, the row
// operations with the row clipboard, the keys of the grid, and the model under the grid.
#include "recording_messages.h"
#include "rule_window_support.h"
#include "short_disk.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace zr9;
using namespace zr9::test;
using ui::Message_Answer;
using ui::Message_Kind;

namespace {

// Reads the kind column of the current data row and indexes Window_Kinds with it. Only valid
// inside a test whose _data function added that column, with values 0 to 2.
const Window_Kind& Kind() {
    QFETCH(int, kind);
    return Window_Kinds[kind];
}

// Adds one data row per window kind, named after the kind, so each test using it runs once for
// each of the three windows.
void Add_Kinds() {
    QTest::addColumn<int>("kind");
    for (int i = 0; i < 3; ++i)
        QTest::newRow(Window_Kinds[i].name) << i;
}

// A window of `kind` opened on a file of `rows` rows.
struct Opened {
    // With rows above zero, a file of that many rows is written before the window is made. With
    // zero, no file is written, so the window opens on a missing file. FormShow then loads the
    // window the way the main window prepares it.
    Opened(const Window_Kind& kind, int rows) : kind(kind) {
        if (rows > 0)
            project.folder.Write(kind.file_name, kind.rows_file(rows));
        window = kind.make(project.state);
        window->FormShow();
    }
    // The path comes from the state through the member pointer kind.file, so the same helper reads
    // each kind's own file.
    std::string File_Text() const { return Temp_Folder::Read(project.state.*kind.file); }
    // The key column's text in a 1-based row.
    QString Key(int row) const { return Cell(*window, row, kind.key_column); }

    // Declared in this order, so the window is destroyed before the project it was made from.
    const Window_Kind& kind;
    Test_Project project;
    std::unique_ptr<ui::Rule_Table_Window> window;
};

} // namespace

class Rule_Table_Test : public QObject {
    Q_OBJECT
private slots:
    // Widths and captions differ per kind. The OPC UA window has no OK hint, and its delete hint
    // differs in case from the frame lists.
    void The_Three_Windows_Share_Their_Layout_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("ok_hint");
        QTest::addColumn<QString>("delete_hint");
        QTest::newRow("OPC UA") << 0 << 1200 << "Definition of OPC UA Server Variables"
                                << ""
                                << "Delete the selected Row in the table";
        QTest::newRow("Receive") << 1 << 876 << "Receive J1939 Frames"
                                 << "Confirm and save the J1939 Receive Frames List"
                                 << "Delete the Selected Row in the table";
        QTest::newRow("Transmit") << 2 << 800 << "Transmit J1939 Frames"
                                  << "Confirm and save the J1939 Transmit Frames List"
                                  << "Delete the Selected Row in the table";
    }
    void The_Three_Windows_Share_Their_Layout() {
        QFETCH(int, width);
        QFETCH(QString, caption);
        QFETCH(QString, ok_hint);
        QFETCH(QString, delete_hint);
        Opened opened(Kind(), 0);
        ui::Rule_Table_Window& window = *opened.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // All three windows are 337 high; only the width depends on the kind.
        QCOMPARE(window.size(), QSize(width, 337));
        QVERIFY(window.isModal());
        const QPoint centre = window.screen()->availableGeometry().center();
        // Within what the platform adds for the window frame.
        QVERIFY((window.frameGeometry().center() - centre).manhattanLength() <= 8);
        QCOMPARE(window.windowTitle(), caption);
        auto* band = window.findChild<QWidget*>(QStringLiteral("Title_Band"));
        QVERIFY(band);
        // The title band is 69 pixels high across the full width.
        QCOMPARE(band->geometry(), QRect(0, 0, width, 69));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("L_SW_Code"))->text(),
                 QStringLiteral("SWZR9"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("L_SW_Desc"))->text(), caption);
        // The grid fills the space between the band and a 40 pixel button strip, for example 337 -
        // 69 - 40 = 228 pixels high.
        QCOMPARE(window.Grid()->geometry(), QRect(0, 69, width, 337 - 69 - 40));

        const char* names[] = {"Btn_OK",     "Btn_Cancel",  "Btn_DelRow",
                               "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"};
        const char* captions[] = {"OK",         "Cancel",   "Delete Row",
                                  "Insert Row", "Copy Row", "Paste Row"};
        // The buttons are 110 wide with an 8 pixel gap, so each left edge is 118 further on.
        const int lefts[] = {16, 134, 252, 370, 488, 606};
        for (int i = 0; i < 6; ++i) {
            auto* button = window.findChild<QPushButton*>(QString::fromLatin1(names[i]));
            QVERIFY2(button, names[i]);
            QCOMPARE(button->text(), QString::fromLatin1(captions[i]));
            QCOMPARE(button->size(), QSize(110, 28));
            QCOMPARE(button->x(), lefts[i]);
            // Each button is centred in the 40 pixel strip: 337 - 40 + 6 = 303.
            QCOMPARE(button->mapTo(&window, QPoint(0, 0)).y(), 337 - 40 + (40 - 28) / 2);
            // No button is autoDefault, so Enter in the grid cannot trigger one.
            QVERIFY(!button->autoDefault());
        }
        QCOMPARE(window.findChild<QPushButton*>("Btn_OK")->toolTip(), ok_hint);
        QCOMPARE(window.findChild<QPushButton*>("Btn_DelRow")->toolTip(), delete_hint);
        QCOMPARE(window.Grid()->verticalHeader()->width(), 40);
        QCOMPARE(window.Grid()->Corner_Title(), QStringLiteral("N"));
        // Rows are numbered from 1 in the vertical header: model row rows - 1 shows the number
        // rows.
        QCOMPARE(window.Model()->headerData(Kind().rows - 1, Qt::Vertical).toInt(), Kind().rows);
    }

    void Every_Opening_With_Exec_Reloads_The_File_Once_data() { Add_Kinds(); }
    void Every_Opening_With_Exec_Reloads_The_File_Once() {
        const Window_Kind& kind = Kind();
        Test_Project project;
        Recording_Messages messages;
        auto window = kind.make(project.state);
        QString seen;
        auto look_and_cancel = [&] {
            // The zero timer fires only once exec has started its event loop. The callback
            // therefore sees the grid as exec left it, reads row 3's key and cancels.
            QTimer::singleShot(0, window.get(), [&] {
                seen = Cell(*window, 3, kind.key_column);
                window->Btn_CancelClick();
            });
        };
        project.folder.Write(kind.file_name, kind.rows_file(3));
        look_and_cancel();
        // exec must reload the file, since no FormShow was called before it; seen then holds "3".
        QCOMPARE(window->exec(), int(QDialog::Rejected));
        QCOMPARE(seen, QStringLiteral("3"));

        // The main window may prepare the opening itself: the file is still read once.
        project.folder.Write(kind.file_name, "<broken");
        window->FormShow();
        look_and_cancel();
        QCOMPARE(window->exec(), int(QDialog::Rejected));
        QCOMPARE(seen, QString());
        QCOMPARE(messages.shown.size(), size_t{1});
    }

    void Insert_On_A_Full_List_Drops_The_Last_Row_Only_When_Confirmed_data() { Add_Kinds(); }
    void Insert_On_A_Full_List_Drops_The_Last_Row_Only_When_Confirmed() {
        const Window_Kind& kind = Kind();
        Opened opened(kind, kind.rows);
        Recording_Messages messages;
        const std::string file_before = opened.File_Text();
        ui::Rule_Table_Window& window = *opened.window;
        // Ticking row 5's box makes that row count as in use. The question below then still names
        // only the last row, the one being pushed out.
        window.Model()->setData(window.Model()->Cell_Index(5, kind.check_box), Qt::Checked,
                                Qt::CheckStateRole);

        // The last row would fall off the list: the user is asked, and No keeps it.
        Select(window, 5, 2);
        // The recorder answers No, and row 5 and the last row keep their keys.
        messages.Answer(Message_Answer::No);
        window.Btn_InsRowClick();
        QCOMPARE(messages.Last(), QStringLiteral("These rows are in use and would be pushed out "
                                                 "of the list: %1. Insert anyway?")
                                      .arg(kind.rows));
        QCOMPARE(opened.Key(5), QStringLiteral("5"));
        QCOMPARE(opened.Key(kind.rows), QString::number(kind.rows));

        // With Yes, row 5 is emptied and the rows below move down by one. For example, old row 5
        // is now row 6, and the last row holds what was row rows - 1.
        messages.Answer(Message_Answer::Yes);
        window.Btn_InsRowClick();
        QCOMPARE(opened.Key(5), QString());
        QCOMPARE(opened.Key(6), QStringLiteral("5"));
        QCOMPARE(opened.Key(kind.rows), QString::number(kind.rows - 1));
        // The OPC UA list ticks the Enable box of the emptied row, the frame lists leave the
        // box empty.
        const bool opc = kind.check_box == 1;
        QCOMPARE(window.Table().Checked(5, kind.check_box), opc);
        QCOMPARE(window.Table().Text(5, kind.check_box), std::string());

        // Cancel writes nothing, and FormShow reloads the untouched file, bringing row 5 back.
        window.Btn_CancelClick();
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(opened.File_Text(), file_before);
        window.FormShow();
        QCOMPARE(opened.Key(5), QStringLiteral("5"));
    }

    void Delete_On_Row_M_Empties_Only_Row_M_data() { Add_Kinds(); }
    void Delete_On_Row_M_Empties_Only_Row_M() {
        const Window_Kind& kind = Kind();
        Opened opened(kind, kind.rows);
        Recording_Messages messages;
        ui::Rule_Table_Window& window = *opened.window;
        const QString question = QStringLiteral("Are you sure to delete the Row number %1");

        // The last row is chosen first: No leaves it, and Yes empties it with nothing to move up.
        Select(window, kind.rows, 3);
        messages.Answer(Message_Answer::No);
        window.Btn_DelRowClick();
        QCOMPARE(messages.Last(), question.arg(kind.rows));
        QCOMPARE(opened.Key(kind.rows), QString::number(kind.rows));

        messages.Answer(Message_Answer::Yes);
        window.Btn_DelRowClick();
        QCOMPARE(opened.Key(kind.rows), QString());
        QCOMPARE(opened.Key(kind.rows - 1), QString::number(kind.rows - 1));
        // The emptied row's box follows the kind, as after an insert: ticked in the OPC UA list
        // and empty in the frame lists.
        QCOMPARE(window.Table().Checked(kind.rows, kind.check_box), kind.check_box == 1);

        messages.Answer(Message_Answer::Yes);
        // Deleting row 7 moves the rows below up by one, so row 7 then holds the former row 8. The
        // three recorded messages are the three questions.
        Select(window, 7, 1);
        window.Btn_DelRowClick();
        QCOMPARE(messages.Last(), question.arg(7));
        QCOMPARE(opened.Key(7), QStringLiteral("8"));
        QCOMPARE(messages.shown.size(), size_t{3});
    }

    void Paste_Follows_The_Row_Clipboard_Rules_data() { Add_Kinds(); }
    void Paste_Follows_The_Row_Clipboard_Rules() {
        const Window_Kind& kind = Kind();
        Opened opened(kind, 3);
        Recording_Messages messages;
        ui::Rule_Table_Window& window = *opened.window;

        Select(window, 1, 1);
        // Copy fills the program-wide clipboard with one value per column. The key sits at index
        // key_column - 1.
        window.Btn_CopyRowClick();
        QCOMPARE(opened.project.state.Clipboard.values.size(), size_t(kind.columns));
        QCOMPARE(opened.project.state.Clipboard.values[size_t(kind.key_column - 1)], "1");

        // Reopening forgets the copy, though the program-wide clipboard keeps the row.
        window.FormShow();
        Select(window, 5, 1);
        window.Btn_PasteRowClick();
        QCOMPARE(messages.shown.size(), size_t{1});
        QVERIFY(messages.shown[0].kind == Message_Kind::Error);
        QCOMPARE(messages.Last(), QStringLiteral("Error!!! Copy a valid row before Paste it"));
        QCOMPARE(opened.Key(5), QString());

        // Neither an empty row nor one holding only a ticked box asks before pasting. The count
        // stays at the one earlier error.
        Select(window, 1, 1);
        window.Btn_CopyRowClick();
        // Into an empty row, and into one whose only content is a ticked check box: no question.
        window.Model()->setData(window.Model()->Cell_Index(6, kind.check_box), Qt::Checked,
                                Qt::CheckStateRole);
        for (int row : {5, 6}) {
            Select(window, row, 1);
            window.Btn_PasteRowClick();
            QCOMPARE(opened.Key(row), QStringLiteral("1"));
        }
        QCOMPARE(messages.shown.size(), size_t{1});

        // Row 2 holds data, so Paste asks first. No keeps its key, and Yes writes the copied key.
        Select(window, 2, 1);
        messages.Answer(Message_Answer::No);
        window.Btn_PasteRowClick();
        QCOMPARE(messages.Last(),
                 QStringLiteral("Row Already used. Do you want to overwrite the values?"));
        QVERIFY(messages.shown.back().kind == Message_Kind::Question);
        QCOMPARE(opened.Key(2), QStringLiteral("2"));
        messages.Answer(Message_Answer::Yes);
        window.Btn_PasteRowClick();
        QCOMPARE(opened.Key(2), QStringLiteral("1"));

        // With one value fewer than the columns, Paste reports a separate error and shows nothing
        // else.
        opened.project.state.Clipboard.values.pop_back();
        messages.Clear();
        window.Btn_PasteRowClick();
        QCOMPARE(messages.Last(),
                 QStringLiteral("Error in the Copy values!!! Copy a valid row before Paste it"));
        QCOMPARE(messages.shown.size(), size_t{1});
    }

    void An_Unreadable_File_Opens_Empty_And_Is_Replaced_Only_When_Confirmed_data() { Add_Kinds(); }
    void An_Unreadable_File_Opens_Empty_And_Is_Replaced_Only_When_Confirmed() {
        const Window_Kind& kind = Kind();
        Test_Project project;
        const std::string broken = "<Root>\n<row PGN=\"1\"/>\n<row\n";
        const std::filesystem::path file = project.folder.Write(kind.file_name, broken);
        Recording_Messages messages;
        auto window = kind.make(project.state);
        // Showing the window loads it in the same way as exec.
        window->show(); // the main window's exec() opens the list the same way
        QCOMPARE(messages.shown.size(), size_t{1});
        QVERIFY(messages.shown[0].kind == Message_Kind::Error);
        const QString report = messages.Last();
        QVERIFY2(report.contains(QString::fromStdString(file.string()) + ", line 3"),
                 qPrintable(report));
        QCOMPARE(Cell(*window, 1, kind.key_column), QString());

        // With No, OK leaves the broken file as it was and the window open.
        messages.Answer(Message_Answer::No);
        window->Btn_OKClick();
        QCOMPARE(messages.shown.size(), size_t{2});
        QVERIFY(messages.shown[1].kind == Message_Kind::Question);
        QVERIFY(messages.Last().contains(QString::fromStdString(file.string())));
        QCOMPARE(Temp_Folder::Read(file), broken);
        QVERIFY(window->isVisible());

        // With Yes, OK replaces the file with one containing SW_VERSION, then accepts and hides
        // the window.
        messages.Answer(Message_Answer::Yes);
        window->Btn_OKClick();
        QCOMPARE(window->result(), int(QDialog::Accepted));
        QVERIFY(!window->isVisible());
        QVERIFY(Temp_Folder::Read(file).find("SW_VERSION") != std::string::npos);
    }

    void A_File_Longer_Than_The_Grid_Is_Cut_Only_When_Confirmed_data() { Add_Kinds(); }
    void A_File_Longer_Than_The_Grid_Is_Cut_Only_When_Confirmed() {
        const Window_Kind& kind = Kind();
        Recording_Messages messages;
        // Three rows beyond the grid's capacity give a Warning on opening that names the 3 rows
        // and the capacity. The grid shows the rows up to its last.
        Opened opened(kind, kind.rows + 3);
        const std::string long_file = opened.File_Text();
        QCOMPARE(messages.shown.size(), size_t{1});
        QVERIFY(messages.shown[0].kind == Message_Kind::Warning);
        QVERIFY2(messages.Last().contains(QStringLiteral("3 rows")) &&
                     messages.Last().contains(QString::number(kind.rows)),
                 qPrintable(messages.Last()));
        QCOMPARE(opened.Key(kind.rows), QString::number(kind.rows));

        messages.Answer(Message_Answer::No);
        opened.window->Btn_OKClick();
        QCOMPARE(messages.shown.size(), size_t{2});
        // With No, the question again counts the 3 rows after the last row, and the long file is
        // kept.
        QVERIFY(messages.Last().contains(QStringLiteral("3 rows after row %1").arg(kind.rows)));
        QCOMPARE(opened.File_Text(), long_file);

        messages.Answer(Message_Answer::Yes);
        opened.window->Btn_OKClick();
        QCOMPARE(opened.window->result(), int(QDialog::Accepted));
        // With Yes, the file is rewritten to exactly the text of a file of kind.rows rows.
        QCOMPARE(opened.File_Text(), kind.rows_file(kind.rows));
    }

#ifdef ZR9_CAN_SIMULATE_SHORT_DISK
    void A_Failed_Save_Is_Reported_And_Keeps_The_Earlier_File_data() {
        Add_Kinds();
    }
    void A_Failed_Save_Is_Reported_And_Keeps_The_Earlier_File() {
        const Window_Kind& kind = Kind();
        Opened opened(kind, 2);
        const std::string before = opened.File_Text();
        Recording_Messages messages;
        // The edit makes the save differ from the file on disk, so the comparison at the end shows
        // that the earlier file survived.
        opened.window->Model()->setData(opened.window->Model()->Cell_Index(1, kind.key_column),
                                        QStringLiteral("100"));
        {
            // OK runs only while the Short_Disk object exists. It is destroyed at the closing
            // brace, before the checks.
            Short_Disk disk(64);
            opened.window->Btn_OKClick();
        }
        QCOMPARE(messages.shown.size(), size_t{1});
        QVERIFY(messages.shown[0].kind == Message_Kind::Error);
        QVERIFY2(messages.Last().contains(
                     QString::fromStdString((opened.project.state.*kind.file).string())),
                 qPrintable(messages.Last()));
        // A failed save reports one error naming the file, and the window does not accept.
        QCOMPARE(opened.window->result(), int(QDialog::Rejected));
        QCOMPARE(opened.File_Text(), before);
    }
#endif

    void The_Model_Keeps_The_Item_Model_Rules_data() {
        Add_Kinds();
    }
    void The_Model_Keeps_The_Item_Model_Rules() {
        const Window_Kind& kind = Kind();
        Test_Project project;
        project.folder.Write(kind.file_name, kind.rows_file(20));
        Recording_Messages messages;
        auto window = kind.make(project.state);
        ui::Rule_Table_Model* model = window->Model();
        // The tester is attached before FormShow, so the signals of the load and of every later
        // operation are checked against the item model rules.
        QAbstractItemModelTester tester(model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        window->FormShow();
        // The model keeps the kind's fixed size however many rows the file held.
        QCOMPARE(model->rowCount(), kind.rows);
        QCOMPARE(model->columnCount(), kind.columns);
        // Only check-box columns report a check state and are user-checkable. A cell is editable
        // only when it is neither a box nor locked.
        for (int column = 1; column <= kind.columns; ++column) {
            const QModelIndex cell = model->Cell_Index(2, column);
            const bool check_box = window->Table().Is_Check_Box(column);
            QCOMPARE(cell.data(Qt::CheckStateRole).isValid(), check_box);
            QCOMPARE(bool(cell.flags() & Qt::ItemIsUserCheckable), check_box);
            QCOMPARE(bool(cell.flags() & Qt::ItemIsEditable),
                     !check_box && !window->Table().Locked(2, column));
        }
        // Yes answers any question the following operations ask, so each one runs through while
        // the tester watches.
        messages.Answer(Message_Answer::Yes);
        Select(*window, 2, 1);
        window->Btn_CopyRowClick();
        window->Btn_InsRowClick();
        window->Btn_PasteRowClick();
        window->Btn_DelRowClick();
        window->Grid()->selectAll();
        // Delete on the whole selection empties row 1's key.
        QTest::keyClick(window->Grid(), Qt::Key_Delete);
        QCOMPARE(Cell(*window, 1, kind.key_column), QString());
    }

    void Scrolling_The_Full_Grid_Never_Resets_The_Model_data() {
        Add_Kinds();
    }
    void Scrolling_The_Full_Grid_Never_Resets_The_Model() {
        const Window_Kind& kind = Kind();
        Opened opened(kind, kind.rows);
        ui::Rule_Table_View* grid = opened.window->Grid();
        opened.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(opened.window.get()));
        QSignalSpy resets(opened.window->Model(), &QAbstractItemModel::modelReset);
        QSignalSpy layouts(opened.window->Model(), &QAbstractItemModel::layoutChanged);
        QScrollBar* bar = grid->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // The grid is scrolled in steps of 7 through its whole range, with events processed after
        // each step. Then come the bottom, Page Up and Ctrl+Home.
        for (int value = 0; value <= bar->maximum(); value += 7) {
            bar->setValue(value);
            QCoreApplication::processEvents();
        }
        grid->scrollToBottom();
        Select(*opened.window, kind.rows, kind.columns);
        QTest::keyClick(grid, Qt::Key_PageUp);
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // None of this may reset or re-lay the model; scrolling only repaints.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(layouts.count(), 0);
    }

    void Edits_Tell_The_View_Only_What_Changed_data() {
        Add_Kinds();
    }
    void Edits_Tell_The_View_Only_What_Changed() {
        const Window_Kind& kind = Kind();
        Opened opened(kind, 3);
        ui::Rule_Table_Model* model = opened.window->Model();
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

        // The marks of the warnings that an edit moves (the rows of these files overlap, and
        // their PGNs hold destination addresses) follow in a signal of their own, which says
        // so by its roles; the cells' signals are as they would be without them.
        const QList<int> mark_roles{ui::Rule_Table_Model::Warning_Role, Qt::ToolTipRole};
        // Drops the signals whose roles are exactly the warning marks and empties the spy.
        // signal[2] is the roles argument of dataChanged.
        auto cell_signals = [&] {
            QList<QList<QVariant>> cells;
            for (const QList<QVariant>& signal : changed)
                if (signal[2].value<QList<int>>() != mark_roles)
                    cells.push_back(signal);
            changed.clear();
            return cells;
        };

        const QModelIndex text = model->Cell_Index(2, kind.key_column);
        // A text edit gives one signal for that single cell with the display and edit roles.
        QVERIFY(model->setData(text, QStringLiteral("typed")));
        QList<QList<QVariant>> cells = cell_signals();
        QCOMPARE(cells.count(), 1);
        QCOMPARE(cells[0][0].value<QModelIndex>(), text);
        QCOMPARE(cells[0][1].value<QModelIndex>(), text);
        QCOMPARE(cells[0][2].value<QList<int>>(), (QList<int>{Qt::DisplayRole, Qt::EditRole}));

        const QModelIndex box = model->Cell_Index(2, kind.check_box);
        const bool ticked = box.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // Toggling the box twice gives two signals. The second covers only the box and the check
        // state role.
        QVERIFY(model->setData(box, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
        QVERIFY(model->setData(box, ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
        cells = cell_signals();
        QCOMPARE(cells.count(), 2);
        QCOMPARE(cells[1][0].value<QModelIndex>(), box);
        QCOMPARE(cells[1][2].value<QList<int>>(), QList<int>{Qt::CheckStateRole});

        // An insert repaints the rows that moved, in one signal.
        Select(*opened.window, 1, 1);
        opened.window->Btn_InsRowClick();
        cells = cell_signals();
        QCOMPARE(cells.count(), 1);
        QCOMPARE(cells[0][0].value<QModelIndex>().row(), 0);
        QCOMPARE(cells[0][1].value<QModelIndex>().row(), 3);
    }

    void The_Grid_Keys_Work_As_In_A_Spreadsheet_data() {
        Add_Kinds();
    }
    void The_Grid_Keys_Work_As_In_A_Spreadsheet() {
        const Window_Kind& kind = Kind();
        Opened opened(kind, 3);
        Recording_Messages messages;
        ui::Rule_Table_Window& window = *opened.window;
        ui::Rule_Table_View* grid = window.Grid();
        window.show();
        // The window must be active for key clicks and focusWidget to reach the grid and its
        // editor.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->setFocus();

        // Typing replaces the cell's text; Enter puts it in.
        Select(window, 2, kind.key_column);
        // A key typed on a selected cell opens the editor with that character replacing the text.
        // 2x is added, and Return commits 42x.
        QTest::keyClick(grid, Qt::Key_4);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, "2x");
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(opened.Key(2), QStringLiteral("42x"));
        QVERIFY(window.isVisible()); // Enter never reaches the OK button

        // F2 edits the text in place.
        grid->setFocus();
        // F2 opens the editor on the existing text. The Backspace is thrown away by Escape, so the
        // cell keeps 42x.
        QTest::keyClick(grid, Qt::Key_F2);
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("42x"));
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(opened.Key(2), QStringLiteral("42x"));

        // Space toggles a check box.
        grid->setFocus();
        Select(window, 2, kind.check_box);
        const bool ticked = window.Table().Checked(2, kind.check_box);
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(window.Table().Checked(2, kind.check_box), !ticked);

        // Ctrl+C and Ctrl+V copy and paste through the system clipboard: whole rows as rows,
        // a cell as a cell.
        grid->selectRow(0);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(
            QString::fromStdString(window.Table().Is_Check_Box(1) ? "Y\t" : "")));
        grid->selectionModel()->clearSelection();
        grid->selectRow(4);
        // The row copied from model row 0 is pasted into model row 4, which is row 5 in the
        // 1-based helpers.
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(opened.Key(5), QStringLiteral("1"));
        Select(window, 3, kind.key_column);
        // A single cell is copied as its text and a newline. Pasting it changes only row 1's key,
        // and no question is asked.
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("3\n"));
        Select(window, 1, kind.key_column);
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(opened.Key(1), QStringLiteral("3"));
        QCOMPARE(opened.Key(2), QStringLiteral("42x"));
        QVERIFY(messages.shown.empty());

        // Delete empties the selected text cells and leaves boxes and picks alone.
        const std::string box_before = window.Table().Text(3, kind.check_box);
        const bool checked_before = window.Table().Checked(3, kind.check_box);
        grid->selectionModel()->clearSelection();
        // selectRow(2) is row 3 in the 1-based helpers. Delete empties its editable, unlocked text
        // cells and keeps the box's text and tick.
        grid->selectRow(2);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(opened.Key(3), QString());
        QCOMPARE(window.Table().Text(3, kind.check_box), box_before);
        QCOMPARE(window.Table().Checked(3, kind.check_box), checked_before);
        for (int column = 1; column <= kind.columns; ++column)
            if (window.Table().Layout().columns[size_t(column)].editor == Cell_Editor::Text &&
                !window.Table().Locked(3, column))
                QCOMPARE(Cell(window, 3, column), QString());
        QCOMPARE(opened.Key(2), QStringLiteral("42x"));
    }

    void A_Click_On_A_Check_Box_Ticks_It_data() {
        Add_Kinds();
    }
    void A_Click_On_A_Check_Box_Ticks_It() {
        const Window_Kind& kind = Kind();
        Opened opened(kind, 3);
        ui::Rule_Table_Window& window = *opened.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QModelIndex box = window.Model()->Cell_Index(2, kind.check_box);
        const QRect cell = window.Grid()->visualRect(box);
        // With centred alignment the box sits in the cell's centre; otherwise it is near the left
        // edge, at 9 pixels in.
        const bool centred = box.data(Qt::TextAlignmentRole).toInt() == int(Qt::AlignCenter);
        const QPoint on_box = centred ? cell.center() : QPoint(cell.left() + 9, cell.center().y());
        const QPoint beside_box = centred ? QPoint(cell.left() + 2, cell.center().y())
                                          : QPoint(cell.right() - 2, cell.center().y());
        const bool ticked = window.Table().Checked(2, kind.check_box);

        QTest::mouseClick(window.Grid()->viewport(), Qt::LeftButton, {}, on_box);
        QCOMPARE(window.Table().Checked(2, kind.check_box), !ticked);
        // A click beside the box selects the cell without toggling it.
        QTest::mouseClick(window.Grid()->viewport(), Qt::LeftButton, {}, beside_box);
        QCOMPARE(window.Table().Checked(2, kind.check_box), !ticked);
        // A double click is two clicks.
        QTest::mouseDClick(window.Grid()->viewport(), Qt::LeftButton, {}, on_box);
        QCOMPARE(window.Table().Checked(2, kind.check_box), !ticked);
        QTest::mouseClick(window.Grid()->viewport(), Qt::LeftButton, {}, on_box);
        QCOMPARE(window.Table().Checked(2, kind.check_box), ticked);
    }

    void Title_Hints_Come_From_The_Column_Hints_data() {
        Add_Kinds();
    }
    void Title_Hints_Come_From_The_Column_Hints() {
        const Window_Kind& kind = Kind();
        Opened opened(kind, 0);
        const Text_Table& texts = opened.project.state.Texts;
        // Layout columns are indexed from 1. Each column's hint text must be non-blank, shown as
        // the grid hint of row 0, and the header's tooltip.
        for (int column = 1; column <= kind.columns; ++column) {
            const QString hint = QString::fromStdString(
                texts.Get_Text(opened.window->Table().Layout().columns[size_t(column)].hint_text));
            QVERIFY(!hint.trimmed().isEmpty());
            QCOMPARE(opened.window->GridHint(column, 0), hint);
            QCOMPARE(
                opened.window->Model()->headerData(column - 1, Qt::Horizontal, Qt::ToolTipRole),
                QVariant(hint));
            // Data cells carry no hint and no tooltip. Position 0,0, the corner, has no hint
            // either.
            QCOMPARE(opened.window->GridHint(column, 1), QString());
            QVERIFY(!opened.window->Model()->Cell_Index(1, column).data(Qt::ToolTipRole).isValid());
        }
        QCOMPARE(opened.window->GridHint(0, 0), QString());

        // A language change reaches the titles.
        opened.project.state.Texts.Set_Text(opened.window->Table().Layout().columns[1].title_text,
                                            "Erste");
        QSignalSpy retitled(opened.window->Model(), &QAbstractItemModel::headerDataChanged);
        opened.window->Set_Lang();
        QCOMPARE(retitled.count(), 1);
        QCOMPARE(opened.window->Model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Erste"));
    }

    void Screenshots_Of_The_Example_Configuration_data() {
        Add_Kinds();
    }
    void Screenshots_Of_The_Example_Configuration() {
        const Window_Kind& kind = Kind();
        Program_State state;
        // Set_Files derives the list files from Project_Dir, so the window opens on the example's
        // own files.
        state.Project_Dir = ZR9_EXAMPLES_DIR "/Demo_Truck";
        state.Set_Files();
        Recording_Messages messages;
        auto window = kind.make(state);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The example opens without any message. Row 2 has a key and row 8 is empty, so the
        // screenshot shows a partly filled list.
        QVERIFY(messages.shown.empty());
        QVERIFY(!Cell(*window, 2, kind.key_column).isEmpty());
        QVERIFY(Cell(*window, 8, kind.key_column).isEmpty());
        Save_Screenshot(*window, window->objectName());
        window->Btn_CancelClick();
    }
};

QTEST_MAIN(Rule_Table_Test)
#include "test_ui_rule_table.moc"
