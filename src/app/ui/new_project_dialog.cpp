/*
 * Builds and runs the dialog that asks for a new configuration's name. The constructor lays out
 * the shared dialog frame, a label and a line edit, and Set_Lang fills every text from the state's
 * text table. Each showing started by the program empties the field. OK or Enter passes the typed
 * name to Create_Configuration. When it refuses the name, the matching text is shown as an error
 * and the dialog stays open; otherwise the dialog closes as accepted.
 */
#include "app/ui/new_project_dialog.h"

#include "app/app_texts.h"
#include "app/configurations.h"
#include "app/ui/dialog_frame.h"
#include "common/ui/message_box.h"
#include "common/ui/qt_text.h"
#include "state/program_state.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace zr9::ui {

TFNew_Project::TFNew_Project(Program_State& state, QWidget* parent)
    : QDialog(parent), state_(state) {
    FormCreate();
}

void TFNew_Project::FormCreate() {
    setObjectName(QStringLiteral("FNew_Project"));
    // Make_Dialog_Frame creates the title labels and the OK and Cancel buttons on this dialog at
    // 331 by 162. Their pointers are copied out so that Set_Lang can set their texts.
    const Dialog_Frame frame = Make_Dialog_Frame(this, QSize(331, 162), Q(state_.SW_Code));
    L_SW_Code = frame.title.L_SW_Code;
    L_SW_Desc = frame.title.L_SW_Desc;
    Btn_OK = frame.Btn_OK;
    Btn_Cancel = frame.Btn_Cancel;

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 80);
    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
    E_New_Proj->setGeometry(16, 96, 299, 21);

    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the field runs the same handler as OK, so both ways of confirming check the name
    // the same way.
    connect(E_New_Proj, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);
    // Set_Lang writes into every widget made above, so it has to come last.
    Set_Lang();
}

void TFNew_Project::Set_Lang() {
    const auto text = [this](int n) { return Q(state_.Texts.Get_Text(n)); };
    setWindowTitle(text(new_conf_text::Caption));
    L_SW_Desc->setText(text(new_conf_text::Description));
    L_SW_Desc->adjustSize();
    Label1->setText(text(new_conf_text::Name_Label));
    Label1->adjustSize();
    Btn_OK->setText(text(new_conf_text::Btn_OK));
    Btn_Cancel->setText(text(new_conf_text::Btn_Cancel));
    E_New_Proj->setToolTip(text(new_conf_text::Hint_Name));
    Btn_OK->setToolTip(text(new_conf_text::Hint_OK));
    Btn_Cancel->setToolTip(text(new_conf_text::Hint_Cancel));
}

void TFNew_Project::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows sent by the window system, such as restoring from minimised, keep what was typed; only
    // a show the program asks for resets the field.
    if (!event->spontaneous())
        FormShow();
}

void TFNew_Project::FormShow() {
    E_New_Proj->clear();
    E_New_Proj->setFocus();
}

void TFNew_Project::Btn_OKClick() {
    // The name exactly as typed: a blank the user typed is part of the folder's name.
    const std::optional<int> refusal = Create_Configuration(state_, Utf8(E_New_Proj->text()));
    // A value holds the number of the text that explains the refusal.
    if (refusal) {
        Show_Error(this, Q(state_.Texts.Get_Text(*refusal)));
        return;
    }
    accept();
}

} // namespace zr9::ui
