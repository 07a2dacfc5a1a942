/*
 * Runs the dialog that lists the configuration folders and leaves the chosen one in Name_Conf, for
 * the caller to read after accept. Each showing started by the program reloads SL from the
 * projects folder and refills the list without emitting selection signals. It then preselects the
 * entry chosen by Preselect_Configuration. Selection changes, double clicks and Enter all go
 * through ListBox1Click, which copies the selected row's name out of SL. List rows and SL entries
 * share indexes, so SL must only change together with the list.
 */
#include "app/ui/open_conf_dialog.h"

#include "app/app_texts.h"
#include "app/configurations.h"
#include "app/ui/dialog_frame.h"
#include "common/ui/look.h"
#include "common/ui/qt_text.h"
#include "state/program_state.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

namespace zr9::ui {

TFOpenConf::TFOpenConf(const Program_State& state, QWidget* parent)
    : QDialog(parent), state_(state) {
    FormCreate();
}

void TFOpenConf::FormCreate() {
    setObjectName(QStringLiteral("FOpenConf"));
    const QSize client(377, 351);
    const Dialog_Frame frame = Make_Dialog_Frame(this, client, Q(state_.SW_Code));
    L_SW_Code = frame.title.L_SW_Code;
    L_SW_Desc = frame.title.L_SW_Desc;
    Btn_OK = frame.Btn_OK;
    Btn_Cancel = frame.Btn_Cancel;

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 80);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    const int list_top = 98;
    // The list keeps 16 pixels on each side and ends 10 above the button band. For example, the
    // width is 377 - 32 = 345 and the height is 351 - Button_Band_Height - 98 - 10.
    ListBox1->setGeometry(16, list_top, client.width() - 32,
                          client.height() - Button_Band_Height - list_top - 10);

    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Keyboard moves count as clicks, as they do in the list boxes users know.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TFOpenConf::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TFOpenConf::ListBox1DblClick);
    // The filter sees Enter before the list does; see eventFilter.
    ListBox1->installEventFilter(this);
    Set_Lang();
}

void TFOpenConf::Set_Lang() {
    const auto text = [this](int n) { return Q(state_.Texts.Get_Text(n)); };
    setWindowTitle(text(open_conf_text::Caption));
    L_SW_Desc->setText(text(open_conf_text::Description));
    L_SW_Desc->adjustSize();
    Label1->setText(text(open_conf_text::List_Label));
    Label1->adjustSize();
    Btn_OK->setText(text(open_conf_text::Btn_OK));
    Btn_Cancel->setText(text(open_conf_text::Btn_Cancel));
    ListBox1->setToolTip(text(open_conf_text::Hint_List));
    Btn_OK->setToolTip(text(open_conf_text::Hint_OK));
    Btn_Cancel->setToolTip(text(open_conf_text::Hint_Cancel));
}

void TFOpenConf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFOpenConf::FormShow() {
    SL = Load_Existing_Configuration(state_.Projects_Dir);
    // With signals blocked, clear, addItem and setCurrentRow do not run ListBox1Click while SL and
    // the rows are being rebuilt. Name_Conf is taken from the selection result below instead.
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    for (const std::string& name : SL)
        ListBox1->addItem(Q(name));
    const Open_Selection selection = Preselect_Configuration(SL, Active_Configuration_Name(state_));
    // A negative index means there is nothing to select, as when the list is empty.
    if (selection.index >= 0) {
        ListBox1->setCurrentRow(selection.index);
        ListBox1->scrollToItem(ListBox1->currentItem());
    }
    Name_Conf = selection.Name_Conf;
    ListBox1->setFocus();
}

void TFOpenConf::ListBox1DblClick() {
    ListBox1Click();
    // With nothing selected, a double click or Enter leaves the dialog open.
    if (!ListBox1->selectedItems().isEmpty())
        accept();
}

bool TFOpenConf::eventFilter(QObject* object, QEvent* event) {
    if (object == ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ListBox1DblClick();
            // Returning true keeps the key from reaching the list.
            return true;
        }
    }
    return QDialog::eventFilter(object, event);
}

void TFOpenConf::ListBox1Click() {
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = ListBox1->row(selected.front());
    // The bounds check skips any row that has no matching SL entry.
    if (row >= 0 && row < static_cast<int>(SL.size()))
        Name_Conf = SL[static_cast<size_t>(row)];
}

} // namespace zr9::ui
