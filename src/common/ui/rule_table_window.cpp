#include "common/ui/rule_table_window.h"

#include "common/rule_table_messages.h"
#include "common/rule_table_texts.h"
#include "common/ui/message_box.h"
#include "common/ui/qt_text.h"
#include "common/ui/rule_table_model.h"
#include "common/ui/rule_table_view.h"
#include "state/program_state.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zr9::ui {

namespace {

constexpr std::array<const char*, 6> Button_Names{"Btn_OK",     "Btn_Cancel",  "Btn_DelRow",
                                                  "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"};

} // namespace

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
    model_ = new Rule_Table_Model(
        list_->Table(), state_.Texts,
        [this](int row, int column, std::string text) {
            return Edit_Cell(row, column, std::move(text));
        },
        this);
    grid_ = new Rule_Table_View(this);
    grid_->setObjectName(QStringLiteral("ASG"));
    grid_->setModel(model_);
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

    connect(grid_, &Rule_Table_View::Copy_Row_Requested, this,
            &Rule_Table_Window::Btn_CopyRowClick);
    connect(grid_, &Rule_Table_View::Paste_Row_Requested, this,
            &Rule_Table_Window::Btn_PasteRowClick);
    if (Has_Grid_Conventions()) {
        connect(grid_, &Rule_Table_View::Cell_Clicked, this, &Rule_Table_Window::ClickCell);
        connect(grid_, &Rule_Table_View::Cell_Double_Clicked, this,
                &Rule_Table_Window::DblClickCell);
        grid_->Set_Key_Handler([this](int key) { return KeyPress(key); });
    }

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
}

bool Rule_Table_Window::Has_Grid_Conventions() const {
    return list_->Table().Layout().kind == Grid_Kind::Column_Grid;
}

int Rule_Table_Window::Selected_Row() const {
    return grid_->Current_Cell().row;
}

void Rule_Table_Window::Change(const std::function<void()>& change) {
    model_->Change(change);
}

bool Rule_Table_Window::Edit_Cell(int row, int column, std::string text) {
    return list_->Edit_Text(row, column, std::move(text));
}

bool Rule_Table_Window::Check_List() {
    const std::optional<std::string> error = list_->Check_Rows(state_.Texts);
    if (error)
        Show_Error(this, Q(*error));
    return !error;
}

void Rule_Table_Window::FormShow() {
    grid_->Discard_Open_Editor();
    const std::filesystem::path file = List_File();
    std::optional<Result<List_File_Load>> load;
    model_->Replace([&] { load.emplace(list_->Load(file)); });
    file_unreadable_ = !load->ok();
    rows_not_fitting_ = load->ok() ? load->value().rows_not_fitting : 0;
    opened_ = true;
    grid_->scrollToTop();
    grid_->Go_To({1, 1});

    if (file_unreadable_)
        Show_Error(this, Q(rule_table_text::Unreadable_On_Open(load->error(), &state_.Texts)));
    else if (rows_not_fitting_ > 0)
        Show_Message(
            this, Message_Kind::Warning,
            Q(rule_table_text::Rows_Not_Fitting_On_Open(file, rows_not_fitting_, Table().Rows())));
}

void Rule_Table_Window::Btn_OKClick() {
    grid_->Commit_Open_Editor();
    if (!Check_List())
        return;
    const std::filesystem::path file = List_File();
    if (file_unreadable_ &&
        !Ask_Yes_No(this, Q(rule_table_text::Replace_Unreadable_Question(file))))
        return;
    if (!file_unreadable_ && rows_not_fitting_ > 0 &&
        !Ask_Yes_No(
            this, Q(rule_table_text::Drop_Rows_Question(file, rows_not_fitting_, Table().Rows()))))
        return;
    if (Status saved = list_->Save(file); !saved) {
        Show_Error(this, Q(rule_table_text::Save_Failed(saved.error(), &state_.Texts)));
        return;
    }
    file_unreadable_ = false;
    rows_not_fitting_ = 0;
    accept();
}

void Rule_Table_Window::Btn_CancelClick() {
    reject();
}

void Rule_Table_Window::Btn_DelRowClick() {
    const int row = Selected_Row();
    const std::optional<std::string> question = list_->Delete_Question(row, state_.Texts);
    if (!question || !Ask_Yes_No(this, Q(*question)))
        return;
    Change([&] { list_->Row_Delete(row); });
}

void Rule_Table_Window::Btn_InsRowClick() {
    const int row = Selected_Row();
    Change([&] { list_->Row_Insert(row); });
}

void Rule_Table_Window::Btn_CopyRowClick() {
    const int row = Selected_Row();
    if (row < 1 || row > Table().Rows())
        return;
    list_->Row_Copy(row, state_.Clipboard);
}

void Rule_Table_Window::Btn_PasteRowClick() {
    const int row = Selected_Row();
    if (row < 1 || row > Table().Rows())
        return;
    const Text_Table& texts = state_.Texts;
    switch (list_->Check_Paste(row, state_.Clipboard)) {
    case Paste_Check::Nothing_Copied:
        Show_Error(this, Q(texts.Get_Text(rule_table_text::Paste_Nothing_Copied)));
        return;
    case Paste_Check::Bad_Copy:
        Show_Error(this, Q(texts.Get_Text(rule_table_text::Paste_Bad_Copy)));
        return;
    case Paste_Check::Ask_Overwrite:
        if (!Ask_Yes_No(this, Q(texts.Get_Text(rule_table_text::Paste_Overwrite))))
            return;
        break;
    case Paste_Check::Ready:
        break;
    }
    Change([&] { list_->Row_Paste(row, state_.Clipboard); });
}

void Rule_Table_Window::ClickCell(int column, int row) {
    if (column == 0 && row >= 1 && row <= Table().Rows()) {
        grid_->Go_To({row, 1});
        grid_->selectRow(row - 1);
    }
}

void Rule_Table_Window::DblClickCell(int column, int row) {
    if (column >= 1 && column <= Table().Columns() &&
        Double_Click_Fits_Column(state_.Double_Click_Auto_Size, {row, column}))
        grid_->resizeColumnToContents(column - 1);
}

bool Rule_Table_Window::KeyPress(int key) {
    if (!state_.Enable_Jump_Field_Tables || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return false;
    if (const std::optional<Cell_Position> next =
            Enter_Jump(grid_->Current_Cell(), Table().Rows(), Table().Columns()))
        grid_->Go_To(*next);
    return true;
}

QString Rule_Table_Window::GridHint(int column, int row) const {
    return model_->Hint(column, row);
}

void Rule_Table_Window::showEvent(QShowEvent* event) {
    // The main window opens the list with exec(); an opening it did not prepare loads here.
    if (!opened_)
        FormShow();
    if (!event->spontaneous())
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void Rule_Table_Window::done(int result) {
    grid_->Discard_Open_Editor();
    opened_ = false;
    QDialog::done(result);
}

} // namespace zr9::ui
