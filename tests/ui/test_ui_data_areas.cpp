// The window with the picture of the data areas: resting the mouse on a block names the
// variable or frame and its row; and the picture with two variables on the same bytes as the
// README shows it.
#include "common/project_files.h"
#include "report/project_lists.h"
#include "report/ui/data_areas_window.h"
#include "report/ui/picture_painter.h"
#include "rule_window_support.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

using namespace zr9;
using namespace zr9::test;

namespace {

// Two variables share bytes 4 and 5; a frame of each list.
void Write_Lists(const Test_Project& project) {
    project.folder.Write(
        OPC_UA_Server_File_Name,
        "<OPC_UA_Server><OPC_UA_Server_Variables>"
        "<row Enable=\"Y\" Type=\"UInt16\" Position=\"0\" Length=\"2\" Name=\"EngineSpeed\"/>"
        "<row Enable=\"Y\" Type=\"Byte\" Position=\"2\" Length=\"1\" Name=\"CoolantTemp\"/>"
        "<row Enable=\"Y\" Type=\"Int32\" Position=\"4\" Length=\"4\" Name=\"FuelUsed\"/>"
        "<row Enable=\"Y\" Type=\"UInt16\" Position=\"4\" Length=\"2\" Name=\"VehicleSpeed\"/>"
        "<row Enable=\"Y\" Type=\"Float\" Position=\"8\" Length=\"4\" Name=\"FuelRate\"/>"
        "<row Enable=\"Y\" Type=\"Boolean\" Position=\"12\" Length=\"1\" Name=\"ParkBrake\"/>"
        "<row Enable=\"Y\" Type=\"String\" Position=\"40\" Length=\"24\" Name=\"VehicleId\"/>"
        "<row Enable=\"Y\" Type=\"Double\" Position=\"80\" Length=\"8\" Name=\"Odometer\"/>"
        "<row Enable=\"Y\" Type=\"SByte\" Position=\"100\" Length=\"1\" Name=\"Gear\"/>"
        "</OPC_UA_Server_Variables></OPC_UA_Server>");
    project.folder.Write(
        J1939_Rec_Frames_File_Name,
        "<Receive_J1939>"
        "<row DP=\"0\" PGN=\"61444\" SA=\"0\" TP=\"N\" TP_NByte=\"8\" Mnemonic=\"EEC1\"/>"
        "<row DP=\"0\" PGN=\"65262\" SA=\"0\" TP=\"N\" TP_NByte=\"8\" Mnemonic=\"ET1\"/>"
        "<row DP=\"0\" PGN=\"65265\" SA=\"0\" TP=\"N\" TP_NByte=\"8\" Mnemonic=\"CCVS\"/>"
        "<row DP=\"0\" PGN=\"65260\" SA=\"0\" TP=\"Y\" TP_Start=\"0\" TP_NByte=\"24\" "
        "Mnemonic=\"VI\"/></Receive_J1939>");
    project.folder.Write(
        J1939_Send_Frames_File_Name,
        "<Transmit_J1939>"
        "<row Priority=\"6\" DP=\"0\" PGN=\"65280\" SA=\"39\" TP_NByte=\"8\" Mnemonic=\"Lamps\"/>"
        "<row Priority=\"6\" DP=\"0\" PGN=\"65281\" SA=\"39\" TP_NByte=\"4\"/>"
        "</Transmit_J1939>");
}

QPoint Centre(const Picture_Rect& rect) {
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

const Picture_Block& Block(const Data_Array_Picture& picture, Picture_Area area, int row) {
    for (const Picture_Block& block : picture.blocks)
        if (block.area == area && block.row == row)
            return block;
    qFatal("no block for row %d", row);
}

} // namespace

class Data_Areas_Test : public QObject {
    Q_OBJECT
private slots:
    void Resting_On_A_Block_Names_It_And_Its_Row() {
        Test_Project project;
        Write_Lists(project);
        const auto lists = Load_Project_Lists(Project_Files::In_Folder(project.folder.path()));
        ui::TFData_Areas window(project.state);
        window.Show_Lists(lists->Tables());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Data Areas"));
        ui::Data_Areas_View* view = window.View();
        const Data_Array_Picture& picture = view->Picture();

        struct Case {
            Picture_Area area;
            int row;
            QString said;
        };
        const Case cases[] = {
            {Picture_Area::Data_Array, 1,
             QStringLiteral("OPC UA variable, row 1: EngineSpeed (UInt16), bytes 0 to 1")},
            // Byte 6 is FuelUsed's alone; FuelUsed still shares 4 and 5.
            {Picture_Area::Data_Array, 3,
             QStringLiteral("OPC UA variable, row 3: FuelUsed (Int32), bytes 4 to 7\n"
                            "Shares bytes with another block (red)")},
            {Picture_Area::Receive, 2,
             QStringLiteral("Receive frame, row 2: ET1, data bytes 8 to 15")},
            {Picture_Area::Transmit, 2,
             QStringLiteral("Transmit frame, row 2: PGN 65281, data bytes 8 to 11")},
        };
        for (const Case& c : cases) {
            const Picture_Block& block = Block(picture, c.area, c.row);
            const Picture_Rect& last = block.rects.back();
            // The last byte of the block: clear of any other block that starts on its first.
            const QPoint at(last.x + last.width - 3, last.y + last.height / 2);
            QCOMPARE(view->Hover_Text(at), c.said);
            QHelpEvent hover(QEvent::ToolTip, at, view->mapToGlobal(at));
            QApplication::sendEvent(view, &hover);
            QTRY_COMPARE(QToolTip::text(), c.said);
        }

        // Where two variables share a byte, the hint names both.
        const QString both =
            view->Hover_Text(Centre(Block(picture, Picture_Area::Data_Array, 4).rects.front()));
        QVERIFY2(both.contains(QStringLiteral("row 3: FuelUsed")) &&
                     both.contains(QStringLiteral("row 4: VehicleSpeed")),
                 qPrintable(both));
        // A free byte says nothing.
        QCOMPARE(view->Hover_Text(QPoint(picture.areas[0].bytes_rect.x + 1,
                                         picture.areas[0].bytes_rect.y + 200)),
                 QString());

        // The red of the shared bytes is what the window paints over them.
        const QImage shown = view->grab().toImage();
        const Picture_Overlap& red = picture.overlaps.at(0);
        const Picture_Rect& cell = red.rects.front();
        // Below the name written over it.
        QCOMPARE(shown.pixelColor(cell.x + cell.width / 2, cell.y + cell.height - 2),
                 QColor(picture_geometry::Overlap_Colour).toRgb());
        QVERIFY(
            ui::Picture_Image(picture).save(QStringLiteral(ZR9_SCREENSHOT_DIR "/data-array.png")));
    }
};

QTEST_MAIN(Data_Areas_Test)
#include "test_ui_data_areas.moc"
