/*
 * Runs the options dialog, whose three tabs hold a paged language picker, the internet and
 * update-check switches, and two editing settings. The constructor builds every widget at fixed
 * positions, then FormCreate and Set_Lang fill in the texts. Each showing started by the program
 * centres the dialog, reloads the language list and copies the settings from the program state
 * into the boxes. Picking a language loads its texts at once, but only Btn_OKClick writes the
 * chosen language and the ticks back to the state. The version check and the language-change
 * action are passed in as functions.
 */
#include "app/ui/soft_options_window.h"

#include "app/app_texts.h"
#include "app/language_pages.h"
#include "app/ui/dialog_frame.h"
#include "app/ui/open_address.h"
#include "app/version_check.h"
#include "common/ui/look.h"
#include "common/ui/message_box.h"
#include "common/ui/qt_text.h"
#include "state/program_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>

namespace zr9::ui {

namespace {

// This fixed client size sets both the frame and the tab control's size.
constexpr int Client_Width = 509;
constexpr int Client_Height = 373;
constexpr int Flag_Size = 48;
constexpr int Long_Button_Width = 204;

// Where each slot's picture and name sit on the language tab: three down the left, three
// down the right.
struct Slot_Place {
    int picture_left, picture_top, name_left, name_top;
};
// Slot k sits at Slot_Places[k]: entries 0 to 2 form the left column and entries 3 to 5 the right.
// Each name sits 16 below its picture's top.
constexpr std::array<Slot_Place, Languages_Per_Page> Slot_Places{{
    {24, 40, 80, 56},
    {26, 94, 80, 110},
    {24, 148, 80, 164},
    {254, 40, 310, 56},
    {254, 94, 310, 110},
    {254, 148, 310, 164},
}};
// A long language name is cut short before it runs into the other column or off the tab.
constexpr int Left_Name_Width = 254 - 80 - 6;
// Right names stop 16 short of the client edge: 509 - 310 - 16 = 183 pixels.
constexpr int Right_Name_Width = Client_Width - 310 - 16;

QLabel* Make_Label(QWidget* parent, const char* name, int left, int top) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    return label;
}

QPushButton* Make_Button(QWidget* parent, const char* name, int left, int top, int width) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // Every button here has the band's button height; only the width varies.
    button->setGeometry(left, top, width, Band_Button_Height);
    return button;
}

QCheckBox* Make_Check_Box(QWidget* parent, const char* name, int left, int top) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->move(left, top);
    return box;
}

QWidget* Make_Tab(QTabWidget* pages, const char* name) {
    // The tab has no parent until addTab passes it to the tab widget. Its title stays empty until
    // Set_Lang sets it.
    auto* tab = new QWidget;
    tab->setObjectName(QString::fromLatin1(name));
    pages->addTab(tab, QString());
    return tab;
}

void Set_Label_Text(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

void Set_Button_Text(QAbstractButton* button, const QString& text) {
    button->setText(text);
    // Only check boxes are resized to fit their text; push buttons keep the width they were built
    // with.
    if (auto* box = qobject_cast<QCheckBox*>(button))
        box->adjustSize();
}

// The flag as the 48 x 48 picture shows it: a larger one shrinks to fit, keeping its shape.
QPixmap Load_Flag(const std::filesystem::path& file) {
    QPixmap flag(Q_Path(file));
    // A null pixmap, from a missing or unreadable file, is returned as it is. Flags no larger than
    // 48 by 48 keep their size.
    if (!flag.isNull() && (flag.width() > Flag_Size || flag.height() > Flag_Size))
        flag = flag.scaled(Flag_Size, Flag_Size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return flag;
}

// The check can hold the thread for seconds; the cursor tells the user why nothing moves.
class Wait_Cursor {
public:
    // The override cursor is pushed on construction and popped on destruction, so it is restored
    // on every way out of the scope.
    Wait_Cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Wait_Cursor() { QApplication::restoreOverrideCursor(); }
    Wait_Cursor(const Wait_Cursor&) = delete;
    Wait_Cursor& operator=(const Wait_Cursor&) = delete;
};

} // namespace

TFSoftOptions::TFSoftOptions(Program_State& state, std::function<void()> change_language,
                             std::function<bool()> check_version, QWidget* parent)
    : QDialog(parent), Language_In_Use(state.Current_Language), state_(state),
      change_language_(std::move(change_language)), check_version_(std::move(check_version)) {
    // The controls are built first because FormCreate and Set_Lang write into them.
    Build_Controls();
    FormCreate();
}

void TFSoftOptions::Build_Controls() {
    setObjectName(QStringLiteral("TFSoftOptions"));
    const Dialog_Frame frame =
        Make_Dialog_Frame(this, QSize(Client_Width, Client_Height), Q(state_.SW_Code));
    L_SW_Code = frame.title.L_SW_Code;
    L_SW_Desc = frame.title.L_SW_Desc;
    Btn_OK = frame.Btn_OK;
    Btn_Cancel = frame.Btn_Cancel;
    connect(Btn_OK, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    PC_Options = new QTabWidget(this);
    PC_Options->setObjectName(QStringLiteral("PC_Options"));
    // The tabs fill the height between the title band and the button band.
    PC_Options->setGeometry(0, Title_Band_Height, Client_Width,
                            Client_Height - Title_Band_Height - Button_Band_Height);
    TS_Language = Make_Tab(PC_Options, "TS_Language");
    TS_Con_Options = Make_Tab(PC_Options, "TS_Con_Options");
    TS_Soft_Settings = Make_Tab(PC_Options, "TS_Soft_Settings");

    L_Sel_Lang = Make_Label(TS_Language, "L_Sel_Lang", 12, 11);
    for (int k = 0; k < Languages_Per_Page; ++k) {
        const Slot_Place& place = Slot_Places[static_cast<size_t>(k)];
        // Slots are numbered from 1 in the object names: I_L1 to I_L6 for pictures and L_L1 to
        // L_L6 for names.
        const QByteArray number = QByteArray::number(k + 1);
        QLabel* picture = Make_Label(TS_Language, ("I_L" + number).constData(), place.picture_left,
                                     place.picture_top);
        picture->resize(Flag_Size, Flag_Size);
        picture->setAlignment(Qt::AlignCenter);
        QLabel* name =
            Make_Label(TS_Language, ("L_L" + number).constData(), place.name_left, place.name_top);
        // Picture and name both route mouse releases through this dialog's eventFilter, which
        // hands them to LangClick.
        for (QLabel* clickable : {picture, name}) {
            clickable->setCursor(Qt::PointingHandCursor);
            clickable->installEventFilter(this);
        }
        I_L[static_cast<size_t>(k)] = picture;
        L_L[static_cast<size_t>(k)] = name;
    }
    Btn_Prev = Make_Button(TS_Language, "Btn_Prev", 12, 204, Band_Button_Width);
    L_Page_Lang = Make_Label(TS_Language, "L_Page_Lang", 220, 212);
    Btn_Next = Make_Button(TS_Language, "Btn_Next", 379, 205, Band_Button_Width);
    // Both buttons share Btn_NextClick, which tells them apart by the pointer it is given.
    connect(Btn_Prev, &QPushButton::clicked, this, [this] { Btn_NextClick(Btn_Prev); });
    connect(Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(Btn_Next); });

    CB_En_Con = Make_Check_Box(TS_Con_Options, "CB_En_Con", 12, 16);
    CB_Update = Make_Check_Box(TS_Con_Options, "CB_Update", 36, 47);
    Btn_Check_Update = Make_Button(TS_Con_Options, "Btn_Check_Update", 36, 78, Long_Button_Width);
    LL_Check_Update = Make_Label(TS_Con_Options, "LL_Check_Update", 40, 120);
    LL_Check_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label does not open the link itself; linkActivated goes to LL_Check_UpdateLinkClick
    // instead.
    LL_Check_Update->setOpenExternalLinks(false);
    connect(LL_Check_Update, &QLabel::linkActivated, this, [this] { LL_Check_UpdateLinkClick(); });
    connect(Btn_Check_Update, &QPushButton::clicked, this, [this] { Btn_Check_UpdateClick(); });

    CB_Soft_Set_Jump_Table = Make_Check_Box(TS_Soft_Settings, "CB_Soft_Set_Jump_Table", 12, 16);
    CB_DoubleClick_Auto_Size = Make_Check_Box(TS_Soft_Settings, "CB_DoubleClick_Auto_Size", 12, 39);
    // Any tick change recomputes which update controls are enabled.
    for (QCheckBox* box : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size})
        connect(box, &QCheckBox::toggled, this, [this] { Update_CheckBox(); });
}

void TFSoftOptions::FormCreate() {
    // The language list is read at each showing, not here.
    SL_Languages.clear();
    Set_Label_Text(L_SW_Code, Q(state_.SW_Code));
    PC_Options->setTabVisible(PC_Options->indexOf(TS_Con_Options), true);
    Set_Lang();
}

void TFSoftOptions::Set_Lang() {
    const Text_Table& texts = state_.Texts;
    auto text = [&texts](int n) { return Q(texts.Get_Text(n)); };
    setWindowTitle(text(soft_options_text::Caption));
    Set_Label_Text(L_SW_Desc, text(soft_options_text::Description));
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), text(soft_options_text::Tab_Language));
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options),
                           text(soft_options_text::Tab_Connection));
    PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings),
                           text(soft_options_text::Tab_Soft_Settings));
    Set_Label_Text(L_Sel_Lang, text(soft_options_text::Selected_Language));
    // Shows page 1 of 1 until the language list has been read; Update_Lang_Page replaces this
    // label and the selection label.
    Set_Label_Text(L_Page_Lang, Q(Page_Label(texts, 1, 1)));
    Set_Button_Text(Btn_Prev, text(soft_options_text::Btn_Prev));
    Set_Button_Text(Btn_Next, text(soft_options_text::Btn_Next));
    Set_Button_Text(CB_En_Con, text(soft_options_text::Enable_Internet));
    Set_Button_Text(CB_Update, text(soft_options_text::Check_At_Start));
    Set_Button_Text(Btn_Check_Update, text(soft_options_text::Btn_Check_Update));
    Set_Button_Text(Btn_OK, text(soft_options_text::Btn_OK));
    Set_Button_Text(Btn_Cancel, text(soft_options_text::Btn_Cancel));
    Set_Button_Text(CB_Soft_Set_Jump_Table, text(soft_options_text::Enter_Jump));
    Set_Button_Text(CB_DoubleClick_Auto_Size, text(soft_options_text::Double_Click_Auto_Size));
}

void TFSoftOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows from the window system, such as restoring from minimised, keep the dialog's current
    // state.
    if (event->spontaneous())
        return;
    // Centres the dialog on its parent's screen when it has a parent, otherwise on its own screen.
    if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void TFSoftOptions::FormShow() {
    Language_In_Use = state_.Current_Language;
    Create_Lang_List();
    // Ticking boxes below runs Update_CheckBox again through toggled, but only for boxes that
    // change. This first call covers the case where nothing changes.
    Update_CheckBox();
    // Any result from an earlier version check is hidden again.
    LL_Check_Update->hide();
    PC_Options->setCurrentWidget(TS_Language);
    CB_En_Con->setChecked(state_.Enable_Internet);
    CB_Update->setChecked(state_.Enable_Update);
    CB_Soft_Set_Jump_Table->setChecked(state_.Enable_Jump_Field_Tables);
    CB_DoubleClick_Auto_Size->setChecked(state_.Double_Click_Auto_Size);
}

void TFSoftOptions::Create_Lang_List() {
    SL_Languages = zr9::Create_Lang_List(state_.Language_Dir);
    // A fresh list always starts on page 1.
    Show_Page = 1;
    Update_Lang_Page(1);
}

void TFSoftOptions::Show_Selection_Labels(int page, int pages) {
    Set_Label_Text(L_Sel_Lang, Q(Selected_Language_Label(state_.Texts, Language_In_Use)));
    Set_Label_Text(L_Page_Lang, Q(Page_Label(state_.Texts, page, pages)));
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
    // Build_Language_Page gives the entries for page Num_Page, the page count, and whether Prev
    // and Next apply.
    const Language_Page shown = Build_Language_Page(SL_Languages, Num_Page, state_.Language_Dir);
    Show_Selection_Labels(Num_Page, shown.pages);
    Btn_Prev->setVisible(shown.prev_visible);
    Btn_Next->setVisible(shown.next_visible);
    for (size_t k = 0; k < I_L.size(); ++k) {
        // Slots beyond this page's entries are hidden, as on a last page with fewer entries than
        // slots.
        if (k >= shown.shown_slots.size()) {
            I_L[k]->hide();
            L_L[k]->hide();
            continue;
        }
        const Language_Slot& slot = shown.shown_slots[k];
        const QString name = Q(slot.language);
        // The first half of the slots form the left column and get its narrower width.
        const int width = k < I_L.size() / 2 ? Left_Name_Width : Right_Name_Width;
        L_L[k]->setText(L_L[k]->fontMetrics().elidedText(name, Qt::ElideRight, width));
        // The tooltip keeps the full name when the label shows it cut short.
        L_L[k]->setToolTip(name);
        L_L[k]->adjustSize();
        L_L[k]->show();
        // A flag that is missing or unreadable leaves the name on its own.
        const QPixmap flag = slot.flag.empty() ? QPixmap() : Load_Flag(slot.flag);
        I_L[k]->setPixmap(flag);
        I_L[k]->setVisible(!flag.isNull());
    }
}

void TFSoftOptions::Btn_NextClick(QObject* sender) {
    // Any other sender is ignored.
    if (sender != Btn_Next && sender != Btn_Prev)
        return;
    const int pages = Language_Page_Count(static_cast<int>(SL_Languages.size()));
    // Page_After_Click works out the new page from the current page, the page count, and whether
    // Next was pressed.
    Show_Page = Page_After_Click(Show_Page, pages, sender == Btn_Next);
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(QObject* sender) {
    int slot = 0;
    // Finds the 1-based slot whose picture or name was clicked; 0 means the sender is neither.
    for (size_t k = 0; k < I_L.size(); ++k)
        if (sender == I_L[k] || sender == L_L[k])
            slot = static_cast<int>(k) + 1;
    if (slot == 0)
        return;
    // Language_Entry_Index turns the page and slot into an index into SL_Languages. An index
    // outside the list, as on a short last page, is ignored.
    const int entry = Language_Entry_Index(Show_Page, slot);
    if (entry < 0 || entry >= static_cast<int>(SL_Languages.size()))
        return;
    const std::string language = Language_Of_Entry(SL_Languages[static_cast<size_t>(entry)]);
    // Answering no leaves both the texts and the choice as they were.
    if (!Ask_Yes_No(this, Q(Language_Question(state_.Texts, Language_In_Use, language))))
        return;

    Language_In_Use = language;
    // The texts follow the pick at once, but the stored choice changes only on OK.
    const std::string kept = state_.Current_Language;
    state_.Current_Language = language;
    Load_Language(state_.Texts, state_.Language_Dir, state_.Current_Language);
    state_.Current_Language = kept;

    // With a callback, the program carries out the language change. Without one, only this
    // dialog's texts are set again.
    if (change_language_)
        change_language_();
    else
        Set_Lang();
    // Set_Lang resets the selection and page labels, so they are shown again for the current page
    // and the picked language.
    Show_Selection_Labels(Show_Page, Language_Page_Count(static_cast<int>(SL_Languages.size())));
}

void TFSoftOptions::Update_CheckBox() {
    // The update tick needs internet enabled, and the check button needs both ticks.
    CB_Update->setEnabled(CB_En_Con->isChecked());
    Btn_Check_Update->setEnabled(CB_En_Con->isChecked() && CB_Update->isChecked());
}

void TFSoftOptions::Btn_Check_UpdateClick() {
    // Without a check function, the result counts as no newer version.
    bool newer = false;
    if (check_version_) {
        const Wait_Cursor waiting;
        newer = check_version_();
    }
    if (newer) {
        LL_Check_Update->setTextFormat(Qt::RichText);
        // The address and the text are escaped before they are placed in the rich-text link.
        LL_Check_Update->setText(
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(Q(Download_Page_Address()).toHtmlEscaped(),
                     Q(state_.Texts.Get_Text(soft_options_text::New_Version)).toHtmlEscaped()));
    } else {
        // Plain text, so any markup in the message is shown as written.
        LL_Check_Update->setTextFormat(Qt::PlainText);
        LL_Check_Update->setText(Q(state_.Texts.Get_Text(soft_options_text::No_Update)));
    }
    LL_Check_Update->adjustSize();
    LL_Check_Update->show();
}

void TFSoftOptions::LL_Check_UpdateLinkClick() {
    Open_Address(Q(Download_Page_Address()));
}

void TFSoftOptions::Btn_OKClick() {
    // Only here does the language picked in LangClick become the stored choice; Cancel leaves it
    // unchanged.
    state_.Current_Language = Language_In_Use;
    state_.Enable_Internet = CB_En_Con->isChecked();
    // A box greyed out by the internet switch still keeps and stores its tick.
    state_.Enable_Update = CB_Update->isChecked();
    state_.Enable_Jump_Field_Tables = CB_Soft_Set_Jump_Table->isChecked();
    state_.Double_Click_Auto_Size = CB_DoubleClick_Auto_Size->isChecked();
    accept();
}

bool TFSoftOptions::eventFilter(QObject* watched, QEvent* event) {
    // A left-button release inside the widget counts as a click, so pressing and then moving off
    // the widget does nothing.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton && widget &&
            widget->rect().contains(mouse->position().toPoint())) {
            LangClick(watched);
            // The event is consumed, so the label does no more with it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zr9::ui
