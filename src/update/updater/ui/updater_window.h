// Ethernet_Update's window: the job's title, a progress bar per operation and one for the
// whole update with the time left, the log, and Cancel. The transfer runs on a worker thread;
// the window closes by itself after a success and stays open after anything else.
#pragma once

#include "common/result.h"
#include "history/update_history.h"
#include "update/protocol/fault_injection.h"
#include "update/updater/run_update.h"

#include <QWidget>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <thread>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zr9::ui {

class Updater_Window : public QWidget {
    Q_OBJECT
public:
    struct Settings {
        Transfer_Timing timing;
        Fault_Settings faults;
        // Long enough to read "Update complete" before the window goes.
        std::chrono::milliseconds close_after_success{1500};
        // The time of the history entry a successful update keeps; empty for the system's.
        History_Clock history_clock = {};
    };

    // Every caption and line of the window comes from `texts`, which must outlive it.
    Updater_Window(std::filesystem::path job_file, Settings settings, const Text_Source& texts,
                   QWidget* parent = nullptr);
    ~Updater_Window() override;

    // Reads the job and starts the transfer; a job that cannot be used is shown in the log and
    // nothing is sent.
    void Start();
    bool running() const { return worker_.joinable() && !finished_; }
    int exit_code() const { return exit_code_; }

    QPushButton* Btn_Cancel = nullptr;
    QProgressBar* PB_Overall = nullptr;
    std::vector<QProgressBar*> PB_Operations;
    QLabel* L_Remaining = nullptr;
    QPlainTextEdit* M_Log = nullptr;

signals:
    void Finished(int exit_code);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Btn_CancelClick();
    void Add_Log(const QString& line);
    void Show_Progress(const Update_Progress& progress);
    void Done(int exit_code);
    void Stop_Worker();

    QString Say(int index, std::initializer_list<std::string_view> values = {}) const;

    std::filesystem::path job_file_;
    Settings settings_;
    const Text_Source& texts_;
    QVBoxLayout* operations_layout_ = nullptr;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool finished_ = false;
    bool close_when_finished_ = false;
    int exit_code_ = Updater_Exit_Failed;
};

} // namespace zr9::ui
