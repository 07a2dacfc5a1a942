/*
 * Runs a modal dialog that edits one rule list, made of a title band, a grid over a
 * Rule_Table_Model that wraps the list's table, and a band of six buttons. Cell edits travel from
 * the model back to the list through Edit_Cell. Other list changes are wrapped in Change so the
 * model sees them, and undo and redo step through the model's undo stack. FormShow loads the list
 * file and records whether it was unreadable or had rows that did not fit, and Btn_OKClick
 * consults those flags before saving. done drops any open edit so the next showing loads again.
 */
#include "common/ui/rule_table_window.h"

#include "common/atomic_file.h"
#include "common/csv_list.h"
#include "common/fill_text.h"
#include "common/grid_texts.h"
#include "common/rule_table_messages.h"
#include "common/rule_table_texts.h"
#include "common/tab_separated.h"
#include "common/ui/message_box.h"
#include "common/ui/qt_text.h"
#include "common/ui/rule_table_model.h"
#include "common/ui/rule_table_view.h"
#include "common/value_rules.h"
#include "state/program_state.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

namespace zr9::ui {

namespace {

// Indexed in step with buttons_, Button_Lefts and the window's button texts. The connects below
// take 0 as OK, 1 as Cancel, 2 as delete, 3 as insert, 4 as copy row and 5 as paste row.
constexpr std::array<const char*, 6> Button_Names{"Btn_OK",     "Btn_Cancel",  "Btn_DelRow",
                                                  "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"};

// A paste that refuses more cells than this names the first ones only.
constexpr size_t Refusals_Named = 30;

std::string Number(int n) {
    return std::to_string(n);
}

// Spreadsheets in locales whose decimal mark is a comma separate CSV fields with semicolons.
Csv_Separator Local_Csv_Separator() {
    return QLocale().decimalPoint() == QStringLiteral(",") ? Csv_Separator::Semicolon
                                                           : Csv_Separator::Comma;
}

} // namespace

// Parts are made in the order later steps need: the model before the view that shows it, the view
// before its widths are applied, and the buttons before Set_Lang names them.
Rule_Table_Window::Rule_Table_Window(Program_State& state, std::unique_ptr<Rule_List> list,
                                     const Rule_Window_Texts& texts, QSize client_size,
                                     QWidget* parent)
    : QDialog(parent), state_(state), list_(std::move(list)), texts_(texts) {
    setFont(Program_Font());
    setWindowModality(Qt::ApplicationModal);
    resize(client_size);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Window_Colour);
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    title_ = Make_Title_Band(this, Q(state_.SW_Code));
    title_.band->setFixedHeight(Title_Band_Height);
    layout->addWidget(title_.band);

    const Table_Layout& columns = list_->Table().Layout();
    // The model reports each typed cell through this callback. Edit_Cell hands the text to the
    // list's Edit_Text, and the callback returns its bool result.
    model_ = new Rule_Table_Model(
        list_->Table(), state_.Texts,
        [this](int row, int column, std::string text) {
            return Edit_Cell(row, column, std::move(text));
        },
        this);
    // Until the derived window is made, Cell_Warnings is the base's, which has none: the
    // list's own warnings come with its first load.
    model_->Set_Warning_Source([this] { return Cell_Warnings(); });
    grid_ = new Rule_Table_View(this);
    grid_->setObjectName(QStringLiteral("ASG"));
    grid_->setModel(model_);
    // Widths are applied after setModel, since the header has sections for columns only once the
    // model is set.
    grid_->Apply_Widths(columns);
    layout->addWidget(grid_, 1);

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("Button_Band"));
    band->setFixedHeight(Button_Band_Height);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i] = Make_Band_Button(band, Button_Names[i], Button_Lefts[i]);
        // Enter belongs to the grid; no button is pressed by it.
        buttons_[i]->setAutoDefault(false);
        buttons_[i]->setDefault(false);
    }
    layout->addWidget(band);

    connect(buttons_[0], &QPushButton::clicked, this, &Rule_Table_Window::Btn_OKClick);
    connect(buttons_[1], &QPushButton::clicked, this, &Rule_Table_Window::Btn_CancelClick);
    connect(buttons_[2], &QPushButton::clicked, this, &Rule_Table_Window::Btn_DelRowClick);
    connect(buttons_[3], &QPushButton::clicked, this, &Rule_Table_Window::Btn_InsRowClick);
    connect(buttons_[4], &QPushButton::clicked, this, &Rule_Table_Window::Btn_CopyRowClick);
    connect(buttons_[5], &QPushButton::clicked, this, &Rule_Table_Window::Btn_PasteRowClick);

    connect(grid_, &Rule_Table_View::Copy_Requested, this, &Rule_Table_Window::Copy_Cells);
    connect(grid_, &Rule_Table_View::Paste_Requested, this, &Rule_Table_Window::Paste_Cells);
    connect(grid_, &Rule_Table_View::Undo_Requested, this, &Rule_Table_Window::Undo);
    connect(grid_, &Rule_Table_View::Redo_Requested, this, &Rule_Table_Window::Redo);
    // The refusal is shown as a tooltip at the refused cell, with a beep, through Say_At_Cell.
    connect(grid_, &Rule_Table_View::Typing_Refused, this, [this](Cell_Position cell) {
        Say_At_Cell(cell, Q(state_.Texts.Get_Text(grid_text::Locked_Cell_Typing)));
    });
    connect(grid_, &Rule_Table_View::Pick_Refused, this,
            [this](Cell_Position cell, const QString& text) {
                // The refused text is converted to UTF-8 and filled into the message's
                // placeholder.
                Say_At_Cell(cell,
                            Q(Fill_Placeholders(state_.Texts.Get_Text(grid_text::Pick_Not_In_List),
                                                {Utf8(text)})));
            });
    // CustomContextMenu makes the view emit customContextMenuRequested with the click point in
    // viewport coordinates, and the menu is placed by that point.
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click outside the selection selects the cell under it, as spreadsheets do.
        const QModelIndex index = grid_->indexAt(at);
        if (index.isValid() && !grid_->selectionModel()->isSelected(index))
            grid_->Go_To({Rule_Table_Model::Grid_Row(index), Rule_Table_Model::Grid_Column(index)});
        // A new menu is built for each right click, so its enabled entries match the undo stack
        // and current cell at that moment; the unique_ptr deletes it when exec returns.
        const std::unique_ptr<QMenu> menu = Make_Grid_Menu();
        menu->exec(grid_->viewport()->mapToGlobal(at));
    });
    // Only a Column_Grid layout gets the click, double-click and Enter conventions. Other grids
    // get no key handler, so their keys go straight to the view's own rules.
    if (Has_Grid_Conventions()) {
        connect(grid_, &Rule_Table_View::Cell_Clicked, this, &Rule_Table_Window::ClickCell);
        connect(grid_, &Rule_Table_View::Cell_Double_Clicked, this,
                &Rule_Table_Window::DblClickCell);
        grid_->Set_Key_Handler([this](int key) { return KeyPress(key); });
    }

    // Called last, since it writes into the title band, buttons, grid corner and model made above.
    Set_Lang();
}

Rule_Table_Window::~Rule_Table_Window() {
    // The model and the view refer to the list; they go before it.
    delete grid_;
    delete model_;
}

const Rule_Table& Rule_Table_Window::Table() const {
    return list_->Table();
}

// Can be called again to change language, since it sets every text rather than adding to it. A
// zero hint id leaves a button without a tooltip, and the corner title is the model's title for
// column 0, the row-number column.
void Rule_Table_Window::Set_Lang() {
    const Text_Table& texts = state_.Texts;
    setWindowTitle(Q(texts.Get_Text(texts_.caption)));
    title_.L_SW_Desc->setText(Q(texts.Get_Text(texts_.description)));
    title_.L_SW_Desc->adjustSize();
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setText(Q(texts.Get_Text(texts_.buttons[i])));
        buttons_[i]->setToolTip(texts_.button_hints[i] ? Q(texts.Get_Text(texts_.button_hints[i]))
                                                       : QString());
    }
    grid_->Set_Corner_Title(model_->Title(0));
    model_->Retitle();
    model_->Update_Warnings();
}

bool Rule_Table_Window::Has_Grid_Conventions() const {
    return list_->Table().Layout().kind == Grid_Kind::Column_Grid;
}

int Rule_Table_Window::Selected_Row() const {
    // The grid row of the current cell, which is 0 when the grid has no current cell.
    return grid_->Current_Cell().row;
}

// Every list change in this window goes through here instead of calling list_ directly, so the
// model sees it; the model also owns the undo stack that Undo and Redo step through.
void Rule_Table_Window::Change(const std::function<void()>& change) {
    model_->Change(change);
}

bool Rule_Table_Window::Edit_Cell(int row, int column, std::string text) {
    return list_->Edit_Text(row, column, std::move(text));
}

bool Rule_Table_Window::Check_List() {
    // Check_Rows returns the first problem as text, or nothing. The text is shown and false is
    // returned, so callers stop.
    const std::optional<std::string> error = list_->Check_Rows(state_.Texts);
    if (error)
        Show_Error(this, Q(*error));
    return !error;
}

void Rule_Table_Window::FormShow() {
    // An edit left open from an earlier showing is dropped first, so it cannot be written into the
    // freshly loaded rows.
    grid_->Discard_Open_Editor();
    const std::filesystem::path file = List_File();
    std::optional<Result<List_File_Load>> load;
    // The load runs inside the model's Replace, and its result is caught through an optional
    // filled in the callback.
    model_->Replace([&] { load.emplace(list_->Load(file)); });
    // These two flags stay set until a save succeeds and decide which questions Btn_OKClick asks;
    // a failed load counts no unfitting rows.
    file_unreadable_ = !load->ok();
    rows_not_fitting_ = load->ok() ? load->value().rows_not_fitting : 0;
    // opened_ keeps showEvent from loading the file a second time.
    opened_ = true;
    grid_->scrollToTop();
    grid_->Go_To({1, 1});

    // At most one message is shown. An unreadable file is reported as an error, and the
    // unfitting-rows warning appears only when the file was read.
    if (file_unreadable_)
        Show_Error(this, Q(rule_table_text::Unreadable_On_Open(load->error(), &state_.Texts,
                                                               state_.Workspace_Dir)));
    else if (rows_not_fitting_ > 0)
        Show_Message(
            this, Message_Kind::Warning,
            Q(rule_table_text::Rows_Not_Fitting_On_Open(file, rows_not_fitting_, Table().Rows(),
                                                        &state_.Texts, state_.Workspace_Dir)));
}

void Rule_Table_Window::Btn_OKClick() {
    // The open editor is committed first, so text still being typed is checked and saved. Each
    // later step can stop the save and leave the dialog open.
    grid_->Commit_Open_Editor();
    if (!Check_List())
        return;
    // Rows moved up by closing the gaps join the list: the check runs again over them.
    bool gaps_closed = false;
    // A refusal in Resolve_Unwritten_Rows, or a failed second check after gaps were closed, ends
    // the save here.
    if (!Resolve_Unwritten_Rows(gaps_closed) || (gaps_closed && !Check_List()))
        return;
    const std::filesystem::path file = List_File();
    if (file_unreadable_ && !Ask_Yes_No(this, Q(rule_table_text::Replace_Unreadable_Question(
                                                  file, &state_.Texts, state_.Workspace_Dir))))
        return;
    if (!file_unreadable_ && rows_not_fitting_ > 0 &&
        !Ask_Yes_No(this,
                    Q(rule_table_text::Drop_Rows_Question(file, rows_not_fitting_, Table().Rows(),
                                                          &state_.Texts, state_.Workspace_Dir))))
        return;
    // On failure the error is shown and both flags stay set, so the next OK asks the same
    // questions.
    if (Status saved = list_->Save(file); !saved) {
        Show_Error(this, Q(rule_table_text::Save_Failed(saved.error(), &state_.Texts,
                                                        state_.Workspace_Dir)));
        return;
    }
    // Only after a successful Save are the flags cleared, the model marked saved and the dialog
    // accepted.
    file_unreadable_ = false;
    rows_not_fitting_ = 0;
    model_->Mark_Saved();
    accept();
}

// Repeats until the list has no unwritten rows, the user goes back, or a key-less end row blocks
// it. Each round with gaps closes them inside Change, sets gaps_closed and calls itself to look
// again.
bool Rule_Table_Window::Resolve_Unwritten_Rows(bool& gaps_closed) {
    const Text_Table& texts = state_.Texts;
    const Unwritten_Rows unwritten = list_->Rows_Not_Written();
    if (!unwritten.Any())
        return true;
    const std::string rows = Row_Ranges_Text(unwritten.rows);
    if (unwritten.end_row_in_use) {
        // Moving rows up cannot help: the row that ends the list holds data but no key.
        const int key = list_->End().key_column;
        const std::string title = Utf8(model_->Title(key));
        Show_Error(
            this,
            Q(Fill_Placeholders(texts.Get_Text(grid_text::Row_Without_Key),
                                {Number(unwritten.end_row), title, rows}) +
              " " + Fill_Placeholders(texts.Get_Text(grid_text::Row_Without_Key_Advice), {title})));
        // The grid is sent to the key column of the end row, where the missing key belongs.
        grid_->Go_To({unwritten.end_row, key});
        return false;
    }
    const QString question = Q(Fill_Placeholders(texts.Get_Text(grid_text::Gaps_Found),
                                                 {Number(unwritten.end_row), rows}) +
                               "\n\n" + texts.Get_Text(grid_text::Gaps_Question));
    if (!Ask_Choice(this, question, Q(texts.Get_Text(grid_text::Close_Gaps_Button)),
                    Q(texts.Get_Text(grid_text::Go_Back_Button)))) {
        // Going back moves to the end row's first column, with nothing changed.
        grid_->Go_To({unwritten.end_row, 1});
        return false;
    }
    Change([&] { list_->Close_Gaps(); });
    gaps_closed = true;
    return Resolve_Unwritten_Rows(gaps_closed);
}

void Rule_Table_Window::Btn_CancelClick() {
    // discarding_ lets the Cancel button close without the discard question; it is set only for
    // the reject call and cleared right after it.
    discarding_ = true;
    reject();
    discarding_ = false;
}

void Rule_Table_Window::reject() {
    // Escape and closing the window also reach reject through QDialog. Those paths ask before
    // unsaved changes are lost, and a No answer keeps the dialog open.
    if (!discarding_ && Modified() &&
        !Ask_Yes_No(this, Q(state_.Texts.Get_Text(grid_text::Discard_Changes_Question))))
        return;
    QDialog::reject();
}

bool Rule_Table_Window::Modified() const {
    return model_->Modified();
}

Rule_Table_Window::Row_Range Rule_Table_Window::Selected_Range() const {
    // A range is used only when more than one row is touched and they follow each other: rows {3,
    // 4, 5} give first 3, count 3, since 5 - 3 + 1 = 3. Rows {3, 5}, a single row or none give the
    // current row with count 1.
    const std::vector<int> rows = grid_->Selected_Rows();
    const bool follow_each_other =
        rows.size() > 1 && rows.back() - rows.front() + 1 == static_cast<int>(rows.size());
    if (follow_each_other)
        return {rows.front(), static_cast<int>(rows.size())};
    return {Selected_Row(), 1};
}

void Rule_Table_Window::Btn_DelRowClick() {
    const Row_Range range = Selected_Range();
    // Several rows are confirmed with one question naming the first and last row.
    if (range.count > 1) {
        const std::string question =
            Fill_Placeholders(state_.Texts.Get_Text(grid_text::Delete_Rows_Question),
                              {Number(range.first), Number(range.first + range.count - 1)});
        if (!Ask_Yes_No(this, Q(question)))
            return;
        Change([&] { list_->Rows_Delete(range.first, range.count); });
        return;
    }
    const int row = range.first;
    // For a single row the list supplies the question; when it returns none, the row is not
    // deleted.
    const std::optional<std::string> question = list_->Delete_Question(row, state_.Texts);
    if (!question || !Ask_Yes_No(this, Q(*question)))
        return;
    Change([&] { list_->Row_Delete(row); });
}

void Rule_Table_Window::Btn_InsRowClick() {
    const Row_Range range = Selected_Range();
    // Rows pushed off the end of a full list are gone once saved: the user says so first.
    const std::vector<int> pushed = list_->Rows_Pushed_Out(range.first, range.count);
    // With no rows pushed out, the insert goes ahead without a question.
    if (!pushed.empty() &&
        !Ask_Yes_No(
            this, Q(Fill_Placeholders(state_.Texts.Get_Text(grid_text::Insert_Pushes_Out_Question),
                                      {Row_Ranges_Text(pushed)}))))
        return;
    Change([&] { list_->Rows_Insert(range.first, range.count); });
}

void Rule_Table_Window::Btn_CopyRowClick() {
    const int row = Selected_Row();
    // With no current cell (row 0) or a row outside the table, nothing is copied.
    if (row < 1 || row > Table().Rows())
        return;
    // The row goes to the program-wide clipboard in state_, not the system clipboard.
    list_->Row_Copy(row, state_.Clipboard);
}

void Rule_Table_Window::Btn_PasteRowClick() {
    const Row_Range range = Selected_Range();
    if (range.first < 1 || range.first > Table().Rows())
        return;
    bool in_use = false;
    // in_use is true if any row of the range holds data, and it decides whether the overwrite
    // question is asked.
    for (int row = range.first; row < range.first + range.count; ++row)
        in_use = in_use || Table().Row_In_Use(row);
    const Text_Table& texts = state_.Texts;
    // Every row of the range asks as the first one would; the question is asked once.
    switch (list_->Check_Paste(range.first, state_.Clipboard)) {
    case Paste_Check::Nothing_Copied:
        Show_Error(this, Q(texts.Get_Text(rule_table_text::Paste_Nothing_Copied)));
        return;
    case Paste_Check::Bad_Copy:
        Show_Error(this, Q(texts.Get_Text(rule_table_text::Paste_Bad_Copy)));
        return;
    case Paste_Check::Ask_Overwrite:
    // Ask_Overwrite and Ready are handled alike: the question depends on in_use over the whole
    // range, not on the list's answer for the first row.
    case Paste_Check::Ready:
        if (in_use && !Ask_Yes_No(this, Q(texts.Get_Text(rule_table_text::Paste_Overwrite))))
            return;
        break;
    }
    // Every row of the range is pasted inside one Change.
    Change([&] {
        for (int row = range.first; row < range.first + range.count; ++row)
            list_->Row_Paste(row, state_.Clipboard);
    });
}

void Rule_Table_Window::Undo() {
    // The open edit is committed first, so it reaches the model before the stack steps back.
    grid_->Commit_Open_Editor();
    model_->Undo_Stack().undo();
}

void Rule_Table_Window::Redo() {
    grid_->Commit_Open_Editor();
    model_->Undo_Stack().redo();
}

void Rule_Table_Window::Copy_Cells() {
    Rule_Table_View::Block block = grid_->Selected_Block();
    // A first_row below 1 means there is no selection and no current cell.
    if (block.first_row < 1)
        return;
    // With whole rows selected, the block is widened to every column of the table.
    if (grid_->Whole_Rows_Selected()) {
        block.first_column = 1;
        block.last_column = Table().Columns();
    }
    Cell_Block cells;
    for (int row = block.first_row; row <= block.last_row; ++row) {
        std::vector<std::string>& line = cells.emplace_back();
        // Check-box cells are copied as their yes/no text and other cells as their text.
        for (int column = block.first_column; column <= block.last_column; ++column)
            line.push_back(Table().Is_Check_Box(column)
                               ? std::string(Yes_No_Text(Table().Checked(row, column)))
                               : Table().Text(row, column));
    }
    // Rows become lines and cells become tab-separated fields on the system clipboard.
    QGuiApplication::clipboard()->setText(Q(Write_Tab_Separated(cells)));
    // The current row is also copied into the program clipboard, so a row paste also works after a
    // cell copy.
    Btn_CopyRowClick();
}

void Rule_Table_Window::Paste_Cells() {
    const QString text = QGuiApplication::clipboard()->text();
    // An empty system clipboard falls back to the row paste from the program clipboard.
    if (text.isEmpty()) {
        Btn_PasteRowClick();
        return;
    }
    grid_->Commit_Open_Editor();
    const Rule_Table_View::Block block = grid_->Selected_Block();
    if (block.first_row < 1)
        return;
    // Whole rows are pasted from column 1; otherwise the block's top-left cell is the anchor.
    const int column = grid_->Whole_Rows_Selected() ? 1 : block.first_column;
    const Cell_Block cells = Read_Tab_Separated(Utf8(text));
    std::vector<Refused_Cell> refused;
    // The list takes the whole block in one Change and returns the cells it refused, which are
    // then listed in one warning.
    Change([&] { refused = list_->Paste_Block(block.first_row, column, cells); });
    if (!refused.empty())
        Show_Message(this, Message_Kind::Warning, Paste_Refusals(refused));
}

// Cells outside the grid are only counted and reported in one closing line. Other refusals are
// named up to Refusals_Named, the next adds one ... line, and later ones are skipped. With 35 such
// cells and 2 outside, 30 lines follow the heading, then ..., then the outside line with 2.
QString Rule_Table_Window::Paste_Refusals(const std::vector<Refused_Cell>& refused) const {
    const Text_Table& texts = state_.Texts;
    std::string message = texts.Get_Text(grid_text::Paste_Refused_Heading);
    size_t named = 0;
    int outside = 0;
    for (const Refused_Cell& cell : refused) {
        if (cell.reason == Paste_Refusal::Outside_Grid) {
            ++outside;
            continue;
        }
        // named rises on every check, so this comparison matches exactly once, at the 31st named
        // cell.
        if (named++ == Refusals_Named) {
            message += "\n...";
            continue;
        }
        if (named > Refusals_Named)
            continue;
        const std::string title = Utf8(model_->Title(cell.column));
        message += "\n";
        switch (cell.reason) {
        case Paste_Refusal::Not_In_List:
            message += Fill_Placeholders(texts.Get_Text(grid_text::Paste_Not_In_List),
                                         {Number(cell.row), title, cell.text});
            break;
        case Paste_Refusal::Locked:
            message += Fill_Placeholders(texts.Get_Text(grid_text::Paste_Locked),
                                         {Number(cell.row), title});
            break;
        case Paste_Refusal::Not_A_Check_Value:
            message += Fill_Placeholders(texts.Get_Text(grid_text::Paste_Not_A_Check),
                                         {Number(cell.row), title, cell.text});
            break;
        case Paste_Refusal::Outside_Grid:
            break;
        }
    }
    if (outside > 0)
        message += "\n" + Fill_Placeholders(texts.Get_Text(grid_text::Paste_Outside_Grid),
                                            {Number(outside)});
    return Q(message);
}

QString Rule_Table_Window::Choose_Csv_File(bool save) {
    // A function set in choose_csv_file_ replaces the file dialog. An empty string means no file
    // was chosen, and the dialog starts in the list file's folder.
    if (choose_csv_file_)
        return choose_csv_file_(this, save);
    const QString filter = Q(state_.Texts.Get_Text(rule_table_text::Csv_File_Filter));
    const QString title = Q(state_.Texts.Get_Text(save ? rule_table_text::Csv_Export_Command
                                                       : rule_table_text::Csv_Import_Command));
    const QString folder = Q_Path(List_File().parent_path());
    return save ? QFileDialog::getSaveFileName(this, title, folder, filter)
                : QFileDialog::getOpenFileName(this, title, folder, filter);
}

void Rule_Table_Window::Export_Csv() {
    grid_->Commit_Open_Editor();
    const QString file = Choose_Csv_File(/*save=*/true);
    if (file.isEmpty())
        return;
    // Fields are separated by the mark that suits the system locale (see Local_Csv_Separator).
    const std::string csv = list_->Export_Csv(state_.Texts, Local_Csv_Separator());
    if (Status written = Write_File_Atomically(Path(file), csv); !written)
        Show_Error(this, Q(rule_table_text::Csv_Not_Written(written.error(), &state_.Texts)));
}

void Rule_Table_Window::Import_Csv() {
    grid_->Commit_Open_Editor();
    const QString file = Choose_Csv_File(/*save=*/false);
    if (file.isEmpty())
        return;
    // A file that cannot be read is reported before the list is touched.
    const Result<std::string> bytes = Read_Whole_File(Path(file));
    if (!bytes.ok()) {
        Show_Error(this, Q(rule_table_text::Csv_Unreadable(bytes.error(), &state_.Texts)));
        return;
    }
    std::optional<Csv_Import> imported;
    // The import runs inside Change; when it is not ok, every refused line is described under the
    // heading.
    Change([&] { imported.emplace(list_->Import_Csv(bytes.value(), state_.Texts)); });
    if (imported->ok())
        return;
    std::string message = state_.Texts.Get_Text(rule_table_text::Csv_Import_Refused);
    for (const Csv_Refusal& refusal : imported->refused)
        message += "\n" + Describe(refusal, state_.Texts);
    Show_Error(this, Q(message));
}

void Rule_Table_Window::Clear_Cells() {
    grid_->Clear_Selected_Text_Cells();
}

void Rule_Table_Window::Say_At_Cell(Cell_Position cell, const QString& text) {
    // The text is kept in last_refusal_ and shown as a tooltip at the cell's bottom-left corner,
    // mapped from viewport to screen coordinates, with a beep.
    last_refusal_ = text;
    const QModelIndex index = model_->Cell_Index(cell.row, cell.column);
    QToolTip::showText(grid_->viewport()->mapToGlobal(grid_->visualRect(index).bottomLeft()), text,
                       grid_);
    QApplication::beep();
}

// Undo and Redo are enabled by the stack, the copy, paste, clear and row commands need a current
// cell, and CSV import and export are always enabled. Commands added with Add_Grid_Command follow
// after a separator, in the order they were added.
std::unique_ptr<QMenu> Rule_Table_Window::Make_Grid_Menu() {
    const Text_Table& texts = state_.Texts;
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("Grid_Menu"));
    // add connects the action to a member function of this window and shows its shortcut beside
    // the text.
    auto add = [&](int text, const QKeySequence& keys, auto slot, bool enabled) {
        QAction* action = menu->addAction(Q(texts.Get_Text(text)), this, slot);
        action->setShortcut(keys);
        action->setEnabled(enabled);
        return action;
    };
    add(grid_text::Undo, QKeySequence::Undo, &Rule_Table_Window::Undo,
        model_->Undo_Stack().canUndo());
    add(grid_text::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y), &Rule_Table_Window::Redo,
        model_->Undo_Stack().canRedo());
    menu->addSeparator();
    const bool on_cell = Selected_Row() >= 1;
    add(grid_text::Copy, QKeySequence::Copy, &Rule_Table_Window::Copy_Cells, on_cell);
    add(grid_text::Paste, QKeySequence::Paste, &Rule_Table_Window::Paste_Cells, on_cell);
    add(grid_text::Clear_Cells, QKeySequence::Delete, &Rule_Table_Window::Clear_Cells, on_cell);
    menu->addSeparator();
    add(grid_text::Insert_Rows, QKeySequence(), &Rule_Table_Window::Btn_InsRowClick, on_cell);
    add(grid_text::Delete_Rows, QKeySequence(), &Rule_Table_Window::Btn_DelRowClick, on_cell);
    menu->addSeparator();
    add(rule_table_text::Csv_Import_Command, QKeySequence(), &Rule_Table_Window::Import_Csv, true);
    add(rule_table_text::Csv_Export_Command, QKeySequence(), &Rule_Table_Window::Export_Csv, true);
    if (!grid_commands_.empty())
        menu->addSeparator();
    for (const auto& [text, run] : grid_commands_)
        menu->addAction(Q(texts.Get_Text(text)), this, run);
    return menu;
}

void Rule_Table_Window::Add_Grid_Command(int text, std::function<void()> run) {
    grid_commands_.emplace_back(text, std::move(run));
}

void Rule_Table_Window::ClickCell(int column, int row) {
    // A click on a row number selects that whole row, after moving the current cell to its column
    // 1. Title-row clicks and rows outside the table do nothing.
    if (column == 0 && row >= 1 && row <= Table().Rows()) {
        grid_->Go_To({row, 1});
        grid_->selectRow(row - 1);
    }
}

void Rule_Table_Window::DblClickCell(int column, int row) {
    // Double_Click_Fits_Column decides, from the program setting and the clicked cell, whether the
    // grid column is fitted to its contents. Row 0 stands for a title or its border, and grid
    // column n is view column n - 1.
    if (column >= 1 && column <= Table().Columns() &&
        Double_Click_Fits_Column(state_.Double_Click_Auto_Size, {row, column}))
        grid_->resizeColumnToContents(column - 1);
}

bool Rule_Table_Window::KeyPress(int key) {
    // Only Return and Enter are claimed, and only when jump fields are enabled; every other key
    // returns false to the view.
    if (!state_.Enable_Jump_Field_Tables || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return false;
    // The jump passes over locked cells, as Tab does: typing never lands where it is refused.
    std::optional<Cell_Position> next =
        Enter_Jump(grid_->Current_Cell(), Table().Rows(), Table().Columns());
    // The loop is bounded by the number of cells, so a grid where every cell is locked still ends.
    // A cell that can be typed into or ticked stops the search.
    for (int cells = Table().Rows() * Table().Columns(); next && cells > 0; --cells) {
        const Qt::ItemFlags flags = model_->Cell_Index(next->row, next->column).flags();
        if (flags & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
            break;
        next = Enter_Jump(*next, Table().Rows(), Table().Columns());
    }
    if (next)
        grid_->Go_To(*next);
    // Once claimed, Enter is consumed even when Enter_Jump gives no next cell.
    return true;
}

QString Rule_Table_Window::GridHint(int column, int row) const {
    return model_->Hint(column, row);
}

void Rule_Table_Window::showEvent(QShowEvent* event) {
    // The main window opens the list with exec(); an opening it did not prepare loads here.
    if (!opened_)
        FormShow();
    // Only shows the program asks for are centred on the screen's available area; spontaneous
    // shows sent by the window system keep the window's position.
    if (!event->spontaneous())
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void Rule_Table_Window::done(int result) {
    // Any open edit is dropped, not committed, and opened_ is cleared so the next showing loads
    // the file again.
    grid_->Discard_Open_Editor();
    opened_ = false;
    QDialog::done(result);
}

} // namespace zr9::ui
