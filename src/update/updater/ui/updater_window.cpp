/*
 * Builds the updater's window and runs one update job from it. Start reads the job, adds a caption
 * and a progress bar for each operation, then starts a worker thread that runs the UDP transfer
 * and keeps the history. The worker's log lines and progress reach the widgets through
 * Window_Events as queued calls, so they are shown on the window's thread, and the worker's last
 * act is to queue Done. cancel_ is the flag both threads share: Cancel and closing the window only
 * set it and then wait for Done.
 */
#include "update/updater/ui/updater_window.h"

#include "common/ui/look.h"
#include "common/ui/qt_text.h"
#include "common/utf8_path.h"
#include "update/protocol/update_protocol.h"
#include "update/protocol/updater_texts.h"
#include "update/updater/job_reader.h"
#include "update/updater/keep_history.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zr9::ui {

using namespace updater_text;

namespace {

// Bars count in thousandths, so progress moves in steps of 0.1 % rather than whole percent.
constexpr int Bar_Steps = 1000;

// Scales done/total to 0..Bar_Steps in 64-bit arithmetic before the cast, e.g. 3 of 8 blocks gives
// 3 * 1000 / 8 = 375. A total of zero counts as finished, which also avoids dividing by zero.
int Bar_Value(uint64_t done, uint64_t total) {
    return total == 0 ? Bar_Steps : static_cast<int>(done * Bar_Steps / total);
}

// Hands the engine's reports from the worker thread to the window's thread. A report that
// arrives after the window is gone is dropped by Qt with its context object.
class Window_Events : public Update_Events {
public:
    // Both callbacks are copied into every queued call, so they run on window_'s thread and never
    // on the worker's; window_ only serves as the context object that picks that thread.
    explicit Window_Events(QWidget* window, std::function<void(QString)> log,
                           std::function<void(Update_Progress)> progress)
        : window_(window), log_(std::move(log)), progress_(std::move(progress)) {}
    void Log(const std::string& line) override {
        // Q(line) converts the text on the worker thread, so the queued call carries its own
        // QString and no reference to the caller's line.
        QMetaObject::invokeMethod(
            window_, [log = log_, text = Q(line)] { log(text); }, Qt::QueuedConnection);
    }
    void Progress(const Update_Progress& progress) override {
        // progress is captured by value, so the engine may change its own record as soon as this
        // returns.
        QMetaObject::invokeMethod(
            window_, [show = progress_, progress] { show(progress); }, Qt::QueuedConnection);
    }

private:
    QWidget* window_;
    std::function<void(QString)> log_;
    std::function<void(Update_Progress)> progress_;
};

} // namespace

// Lays out the fixed part of the window. operations_layout_ is placed first but stays empty until
// Start knows how many operations the job has.
Updater_Window::Updater_Window(std::filesystem::path job_file, Settings settings,
                               const Text_Source& texts, QWidget* parent)
    : QWidget(parent), job_file_(std::move(job_file)), settings_(settings), texts_(texts) {
    setObjectName(QStringLiteral("Updater_Window"));
    setWindowTitle(Say(Title));
    setFont(Program_Font());
    resize(560, 420);

    auto* layout = new QVBoxLayout(this);
    operations_layout_ = new QVBoxLayout;
    layout->addLayout(operations_layout_);

    auto* overall_label = new QLabel(Say(Overall), this);
    overall_label->setObjectName(QStringLiteral("L_Overall"));
    QFont bold = overall_label->font();
    bold.setBold(true);
    overall_label->setFont(bold);
    layout->addWidget(overall_label);
    PB_Overall = new QProgressBar(this);
    PB_Overall->setObjectName(QStringLiteral("PB_Overall"));
    PB_Overall->setRange(0, Bar_Steps);
    PB_Overall->setValue(0);
    layout->addWidget(PB_Overall);
    L_Remaining = new QLabel(this);
    L_Remaining->setObjectName(QStringLiteral("L_Remaining"));
    layout->addWidget(L_Remaining);

    M_Log = new QPlainTextEdit(this);
    M_Log->setObjectName(QStringLiteral("M_Log"));
    M_Log->setReadOnly(true);
    layout->addWidget(M_Log, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Btn_Cancel = new QPushButton(Say(Cancel), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);
    connect(Btn_Cancel, &QPushButton::clicked, this, &Updater_Window::Btn_CancelClick);
}

Updater_Window::~Updater_Window() {
    Stop_Worker();
}

// Setting cancel_ before the join lets a running transfer stop at its next block; a std::thread
// still joinable when destroyed would end the program through std::terminate.
void Updater_Window::Stop_Worker() {
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

QString Updater_Window::Say(int index, std::initializer_list<std::string_view> values) const {
    return Q(Worded(texts_, index, values));
}

void Updater_Window::Add_Log(const QString& line) {
    M_Log->appendPlainText(line);
}

// Meant to be called once, on the window's thread. A job that cannot be read is logged and ends
// the window at once with Updater_Exit_Bad_Job; no worker is started then, so Done has nothing to
// join.
void Updater_Window::Start() {
    Result<Update_Job> job = Read_Update_Job(job_file_, texts_);
    if (!job) {
        Add_Log(Q(job.error().Describe(&texts_)));
        Add_Log(Say(Nothing_Sent));
        Done(Updater_Exit_Bad_Job);
        return;
    }
    // An empty title keeps the one set in the constructor.
    if (!job->title.empty())
        setWindowTitle(Q(job->title));
    // Captions number operations from 1, while PB_Operations is indexed from 0, the same index as
    // Update_Progress::operation.
    for (size_t i = 0; i < job->operations.size(); ++i) {
        const Job_Operation& operation = job->operations[i];
        auto* label =
            new QLabel(Say(Operation_Caption,
                           {std::to_string(i + 1), Utf8_From_Path(operation.file.filename()),
                            update::Hex_Address(operation.start_address)}),
                       this);
        label->setObjectName(QStringLiteral("L_Operation_%1").arg(i + 1));
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("PB_Operation_%1").arg(i + 1));
        bar->setRange(0, Bar_Steps);
        bar->setValue(0);
        operations_layout_->addWidget(label);
        operations_layout_->addWidget(bar);
        PB_Operations.push_back(bar);
    }
    Add_Log(Say(Job_Line, {Q_Path(job_file_).toStdString()}));

    // The job is moved into the thread's lambda so it outlives Start. The worker reads settings_,
    // texts_ and cancel_ through this, and the destructor joins it before those members are
    // destroyed.
    worker_ = std::thread([this, job = std::move(job).value()] {
        Window_Events events(
            this, [this](const QString& line) { Add_Log(line); },
            [this](const Update_Progress& progress) { Show_Progress(progress); });
        const Update_Result result =
            Run_Update_Over_Udp(job, settings_.timing, settings_.faults, texts_, events, cancel_);
        // History is written after the transfer and before Done is queued, so the window never
        // reports finished while the worker is still writing it.
        Keep_Update_History(job, result, texts_, events, settings_.history_clock);
        // Done runs on the window's thread; its join then waits only for this lambda to return.
        QMetaObject::invokeMethod(
            this, [this, outcome = result.outcome] { Done(Updater_Exit_Code(outcome)); },
            Qt::QueuedConnection);
    });
}

// Bars before the current operation are filled, the current one shows its own share, and later
// bars are left as they are. The time label stays blank until the engine has a rate to estimate
// from.
void Updater_Window::Show_Progress(const Update_Progress& progress) {
    for (size_t i = 0; i < PB_Operations.size(); ++i) {
        if (i < progress.operation)
            PB_Operations[i]->setValue(Bar_Steps);
        else if (i == progress.operation)
            PB_Operations[i]->setValue(
                Bar_Value(progress.operation_done, progress.operation_total));
    }
    PB_Overall->setValue(Bar_Value(progress.done, progress.total));
    L_Remaining->setText(
        progress.remaining ? Say(Time_Remaining, {Duration_Text(*progress.remaining)}) : QString());
}

// The join comes first so that running() turns false before the Cancel button becomes Close;
// exit_code_ keeps Updater_Exit_Failed until this sets it.
void Updater_Window::Done(int exit_code) {
    if (worker_.joinable())
        worker_.join();
    finished_ = true;
    exit_code_ = exit_code;
    Btn_Cancel->setEnabled(true);
    Btn_Cancel->setText(Say(Close));
    L_Remaining->setText(Say(exit_code == Updater_Exit_Done        ? Complete
                             : exit_code == Updater_Exit_Cancelled ? Cancelled
                                                                   : Failed));
    emit Finished(exit_code_);
    // On success every bar is set full whatever the last report said, and the window closes itself
    // after close_after_success. After a failure or cancel it stays open, unless a close was asked
    // for while the transfer ran.
    if (exit_code == Updater_Exit_Done) {
        for (QProgressBar* bar : PB_Operations)
            bar->setValue(Bar_Steps);
        PB_Overall->setValue(Bar_Steps);
        QTimer::singleShot(settings_.close_after_success, this, &QWidget::close);
    } else if (close_when_finished_) {
        close();
    }
}

// While the transfer runs this only requests a stop, and the button stays disabled until Done
// enables it again as Close. Once finished, the same button closes the window.
void Updater_Window::Btn_CancelClick() {
    if (!running()) {
        close();
        return;
    }
    cancel_ = true;
    Btn_Cancel->setEnabled(false);
    Btn_Cancel->setText(Say(Cancelling));
    Add_Log(Say(Cancelling_Log));
}

void Updater_Window::closeEvent(QCloseEvent* event) {
    // The transfer is stopped between blocks, never cut off mid-exchange: the window goes
    // once the worker has aborted the open write.
    if (running()) {
        // Remembering the close lets Done close the window after a cancelled or failed end; a
        // success closes it through its own timer.
        close_when_finished_ = true;
        Btn_CancelClick();
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace zr9::ui
