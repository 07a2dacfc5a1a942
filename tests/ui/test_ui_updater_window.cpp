// Ethernet_Update's window against the simulator on 127.0.0.1: it closes by itself after a
// success, stays open on a bad job and after Cancel, and speaks the language it is given.
#include "common/atomic_file.h"
#include "common/ui/qt_text.h"
#include "temp_folder.h"
#include "text/text_table.h"
#include "update/protocol/updater_texts.h"
#include "update/sim_thread.h"
#include "update/simulator/sample_firmware.h"
#include "update/update_job.h"
#include "update/updater/ui/updater_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

using namespace std::chrono_literals;
using zr9::ui::Updater_Window;

// A default-constructed table; the tests expect the window's English captions and log lines from
// it.
const zr9::Text_Table English;

// A firmware-only job for the simulator's ports.
std::filesystem::path Write_Job(const zr9::test::Temp_Folder& folder,
                                const zr9::test::Sim_Thread& sim, size_t firmware_size) {
    // The firmware file the job points to is written under MASTER first, so the job names a file
    // that exists.
    const std::vector<uint8_t> firmware = zr9::Make_Sample_Firmware(firmware_size);
    folder.Write("MASTER/SimZR9.sim", std::string(firmware.begin(), firmware.end()));
    std::string job = zr9::Build_Job_Document(folder / "MASTER", folder / "PROJECTS" / "P",
                                              "127.0.0.1", zr9::Update_Firmware, true);
    // Every occurrence of each built-in value in the job document is replaced with the simulator's
    // matching port, so the whole job stays on 127.0.0.1.
    for (const auto& [from, to] :
         {std::pair{std::string(">2008<"), ">" + std::to_string(sim.boot_port()) + "<"},
          std::pair{std::string(">2007<"), ">" + std::to_string(sim.secondary_port()) + "<"},
          std::pair{std::string(">10000<"), ">" + std::to_string(sim.application_port()) + "<"}})
        for (size_t at = job.find(from); at != std::string::npos; at = job.find(from))
            job.replace(at, from.size(), to);
    return folder.Write("Ethernet_Update.xml", job);
}

// Short transfer timing and a 10 ms close delay keep each test within the QTRY timeouts.
Updater_Window::Settings Fast() {
    Updater_Window::Settings settings;
    settings.timing = zr9::Transfer_Timing::From_Initial(10ms, 25);
    settings.close_after_success = 10ms;
    return settings;
}

} // namespace

class Updater_Window_Test : public QObject {
    Q_OBJECT
private slots:
    void A_Success_Fills_The_Bars_And_Closes_The_Window_With_Exit_Code_0() {
        zr9::test::Temp_Folder folder;
        zr9::test::Sim_Thread sim({});
        QVERIFY2(sim.started(), sim.error().c_str());
        // 64 KiB of sample firmware is enough to fill the bars in one short run.
        Updater_Window window(Write_Job(folder, sim, 64 * 1024), Fast(), English);
        // Finished carries the exit code as its first argument, read later as
        // finished.at(0).at(0).
        QSignalSpy finished(&window, &Updater_Window::Finished);
        window.show();
        window.Start();
        QCOMPARE(window.windowTitle(), QStringLiteral("Norvex - RUZU5 Ethernet Update"));
        QCOMPARE(window.PB_Operations.size(), size_t{1});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QCOMPARE(window.PB_Operations[0]->value(), window.PB_Operations[0]->maximum());
        QCOMPARE(window.PB_Overall->value(), window.PB_Overall->maximum());
        QVERIFY(window.M_Log->toPlainText().contains(QStringLiteral("Update complete")));
        window.grab().save(QStringLiteral(ZR9_SCREENSHOT_DIR "/updater_window.png"));
        // The window hides itself after close_after_success; the simulator is only stopped, and
        // the device inspected, once it has.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
        sim.Stop();
        QVERIFY(sim.device().Area(zr9::update::Area_Id::Firmware).valid);
    }

    void A_Bad_Job_Is_Shown_And_The_Window_Stays_Open() {
        zr9::test::Temp_Folder folder;
        // The folder is empty, so the job file is missing. Finished is emitted inside Start, which
        // is why the count is checked at once without waiting.
        Updater_Window window(folder / "Ethernet_Update.xml", Fast(), English);
        QSignalSpy finished(&window, &Updater_Window::Finished);
        window.show();
        window.Start();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(window.exit_code(), zr9::Updater_Exit_Bad_Job);
        QVERIFY(window.M_Log->toPlainText().contains(
            QStringLiteral("Ethernet_Update.xml: the update job file does not exist")));
        QCOMPARE(window.Btn_Cancel->text(), QStringLiteral("Close"));
        // Waiting longer than close_after_success shows that the window only closes by itself
        // after a success.
        QTest::qWait(50);
        QVERIFY(window.isVisible());
        window.Btn_Cancel->click();
        QVERIFY(!window.isVisible());
    }

    void Cancel_Stops_Between_Blocks_And_The_Window_Stays_Open() {
        zr9::test::Temp_Folder folder;
        zr9::Sim_Options options;
        // A 2 ms delay on the simulator side and 4 MiB of firmware keep the transfer running long
        // enough for Cancel to arrive midway.
        options.faults.delay = 2ms; // so that the transfer is still going when Cancel comes
        zr9::test::Sim_Thread sim(options);
        QVERIFY2(sim.started(), sim.error().c_str());
        Updater_Window window(Write_Job(folder, sim, 4 * 1024 * 1024), Fast(), English);
        QSignalSpy finished(&window, &Updater_Window::Finished);
        window.show();
        window.Start();
        // Cancel is pressed only once the first bar has moved, so the transfer has really begun.
        QTRY_VERIFY_WITH_TIMEOUT(window.PB_Operations[0]->value() > 0, 20000);
        window.Btn_Cancel->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(window.exit_code(), zr9::Updater_Exit_Cancelled);
        QVERIFY(window.M_Log->toPlainText().contains(QStringLiteral("Cancelled.")));
        QTest::qWait(50);
        QVERIFY(window.isVisible());
        sim.Stop();
        // A cancelled transfer leaves the firmware area not valid on the device.
        QVERIFY(!sim.device().Area(zr9::update::Area_Id::Firmware).valid);
    }

    void In_German_The_Captions_And_The_Log_Speak_German() {
        zr9::Text_Table german;
        const zr9::Status loaded =
            german.Load_Lng_File(std::filesystem::path(ZR9_LANGUAGE_DIR) / "Deutsch.lng");
        // The error is described only when loading failed.
        QVERIFY2(loaded, loaded ? "" : loaded.error().Describe().c_str());
        auto text = [&](int index) { return zr9::ui::Q(german.Get_Text(index)); };
        using namespace zr9::updater_text;

        zr9::test::Temp_Folder folder;
        Updater_Window window(folder / "Ethernet_Update.xml", Fast(), german);
        QCOMPARE(window.windowTitle(), QStringLiteral("Ethernet-Update"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("L_Overall"))->text(), text(Overall));
        QCOMPARE(window.Btn_Cancel->text(), QStringLiteral("Abbrechen"));
        window.show();
        window.Start();
        QCOMPARE(window.exit_code(), zr9::Updater_Exit_Bad_Job);
        const QString log = window.M_Log->toPlainText();
        // The log line names the job file, then ": " and the translated missing-job text.
        QVERIFY2(log.contains(QStringLiteral(": ") + text(Job_Missing)), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Nichts wurde an das Gerät gesendet.")),
                 qPrintable(log));
        QCOMPARE(window.Btn_Cancel->text(), QStringLiteral("Schließen"));
        QCOMPARE(window.L_Remaining->text(), text(Failed));
    }
};

QTEST_MAIN(Updater_Window_Test)
#include "test_ui_updater_window.moc"
