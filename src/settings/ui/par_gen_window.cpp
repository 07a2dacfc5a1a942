/*
 * Builds and runs the dialog that edits the communication settings: four collapsible panels
 * stacked in a scroll area, each a grid of labels, text fields, four-byte address rows and check
 * boxes, above an OK/Cancel band. While the widgets are built each is recorded in lists: one for
 * its text and hint, one binding it to a member of ParGen_Settings, and one for the byte fields.
 * Each non-spontaneous show loads the settings file and copies it into the widgets through the
 * bindings. OK copies the widgets back, runs the range check and saves, closing only on success.
 * An event filter turns wheel motion over the panels into scroll steps and a typed dot in a byte
 * field into a jump to the next byte.
 */
#include "settings/ui/par_gen_window.h"

#include "common/fill_text.h"
#include "common/j1939_bit_rates.h"
#include "common/ui/look.h"
#include "common/ui/message_box.h"
#include "common/ui/qt_text.h"
#include "settings/pargen_form_rules.h"
#include "settings/pargen_validation.h"
#include "settings/settings_texts.h"
#include "state/program_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace zr9::ui {

namespace {

using S = ParGen_Settings;

// The field grid inside a panel body.
constexpr int Label_X = 14;
// The first byte field starts here too; byte fields are 55 px wide at a pitch of 61, so the fourth
// ends at 374 + 55 = 429, the same right edge as a full field (191 + 238).
constexpr int Field_X = 191;
constexpr int First_Row_Y = 9;
// Also the scroll bar's single step, so one wheel line moves the panels by exactly one row.
constexpr int Row_Pitch = 28;
constexpr int Field_Height = 21;
constexpr int Label_Width = 175;
constexpr int Full_Field_Width = 238;
constexpr int Byte_Field_Width = 55;
constexpr int Byte_Field_X[4] = {191, 252, 313, 374};
// 14 + 415 = 429, so a spanning check box ends at the fields' right edge.
constexpr int Spanning_Box_Width = 415;
constexpr int Panel_Bottom_Margin = 12;

constexpr int Client_Width = 460;
constexpr int Client_Height = 700;
constexpr int Device_Name_Max_Length = 31;

const QColor Header_Colour{0xE7, 0xD8, 0xD8};
const QColor Chevron_Hot_Colour{Qt::red};

// Rows are counted from 1: row 1 is at y = 9, row 4 at 9 + 3 * 28 = 93, in the coordinates of a
// panel body.
int Row_Y(int row) {
    return First_Row_Y + (row - 1) * Row_Pitch;
}

// The body starts below the header, so the header height is added; for the two-row NTP panel this
// is 37 + 21 + 12 = 70 px plus the header.
int Panel_Height(int last_row) {
    return Row_Y(last_row) + Field_Height + Collapsible_Panel::Header_Height + Panel_Bottom_Margin;
}

// The header line of a panel: caption on the left, a double chevron on the right that points
// up while the panel is open (a click closes it) and down while it is closed.
class Panel_Header : public QWidget {
public:
    explicit Panel_Header(Collapsible_Panel* panel) : QWidget(panel), panel_(panel) {
        QFont font = Program_Font();
        font.setPixelSize(15);
        font.setBold(true);
        setFont(font);
        setAttribute(Qt::WA_Hover);
    }

protected:
    // The caption stops 32 px short of the right edge, leaving room for the chevrons centred 16 px
    // from it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Header_Colour);
        painter.setPen(Label_Grey);
        painter.drawText(rect().adjusted(8, 0, -32, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         panel_->Caption());

        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(hot_ ? Chevron_Hot_Colour : Label_Grey, 2, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        const qreal centre_x = width() - 16;
        const qreal half_width = 5;
        // With rise 3.5 (collapsed) each chevron's middle point lies 1.75 px below its ends, so it
        // points down; with -3.5 it points up. The two chevrons sit 3 px above and below the
        // header's middle.
        const qreal rise = panel_->Is_Collapsed() ? 3.5 : -3.5;
        for (qreal centre_y : {height() / 2.0 - 3, height() / 2.0 + 3}) {
            QPainterPath chevron;
            chevron.moveTo(centre_x - half_width, centre_y - rise / 2);
            chevron.lineTo(centre_x, centre_y + rise / 2);
            chevron.lineTo(centre_x + half_width, centre_y - rise / 2);
            painter.drawPath(chevron);
        }
    }

    // Any left press on the header toggles the panel; no release is awaited.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            panel_->Set_Collapsed(!panel_->Is_Collapsed());
    }

    // Entering and leaving repaint the header so the chevrons turn red only while the pointer is
    // over it.
    void enterEvent(QEnterEvent*) override { Set_Hot(true); }
    void leaveEvent(QEvent*) override { Set_Hot(false); }

private:
    void Set_Hot(bool hot) {
        hot_ = hot;
        update();
    }

    Collapsible_Panel* panel_;
    bool hot_ = false;
};

QFont Field_Font() {
    QFont font = Program_Font();
    font.setPixelSize(11);
    return font;
}

void Paint_Background(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace

// ---------------------------------------------------------------------------------------------

Collapsible_Panel::Collapsible_Panel(const char* object_name, QWidget* parent) : QWidget(parent) {
    // Header and body names are derived from the panel's name, so each can be found by name under
    // its panel.
    setObjectName(QString::fromLatin1(object_name));
    header_ = new Panel_Header(this);
    header_->setObjectName(objectName() + QStringLiteral("_Header"));
    body_ = new QWidget(this);
    body_->setObjectName(objectName() + QStringLiteral("_Body"));
    body_->setFont(Field_Font());
    // Black while enabled; disabled fields keep the style's grey.
    QPalette palette = body_->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    body_->setPalette(palette);
    // Sizes the new panel at once; the real expanded heights come later from Move_GroupBoxs.
    Apply_Height();
}

void Collapsible_Panel::Set_Caption(const QString& caption) {
    caption_ = caption;
    header_->update();
}

void Collapsible_Panel::Set_Expanded_Height(int height) {
    // The clamp keeps the body's height, expanded height minus header, from going negative.
    expanded_height_ = std::max(height, Header_Height);
    Apply_Height();
}

void Collapsible_Panel::Set_Collapsed(bool collapsed) {
    collapsed_ = collapsed;
    Apply_Height();
    header_->update();
}

// The body keeps its full expanded geometry even while hidden, so reopening a panel only shows it.
// The fixed height is what the group's vertical layout stacks.
void Collapsible_Panel::Apply_Height() {
    body_->setVisible(!collapsed_);
    setFixedHeight(collapsed_ ? Header_Height : expanded_height_);
    body_->setGeometry(0, Header_Height, width(), expanded_height_ - Header_Height);
}

// The layout sets the panel's width, so header and body are stretched to it here rather than at
// construction.
void Collapsible_Panel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    header_->setGeometry(0, 0, width(), Header_Height);
    body_->setGeometry(0, Header_Height, width(), expanded_height_ - Header_Height);
}

// ---------------------------------------------------------------------------------------------

TFParGen::TFParGen(Program_State& state, QWidget* parent)
    : QDialog(parent), state_(state), wheel_scroll_lines_(&QApplication::wheelScrollLines) {
    // Everything is built once here; values are filled in on each show, not now.
    FormCreate();
}

void TFParGen::FormCreate() {
    setObjectName(QStringLiteral("TFParGen"));
    // CustomizeWindowHint with only the title and close hints leaves the frame without minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(Program_Font());
    Paint_Background(this, Window_Colour);
    // The height is the user's; the width never changes.
    setMinimumWidth(Client_Width);
    setMaximumWidth(Client_Width);
    // The smallest height still shows the title band, the button band and one panel header between
    // them.
    setMinimumHeight(Title_Band_Height + Button_Band_Height + Collapsible_Panel::Header_Height);
    resize(Client_Width, Client_Height);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The title band's description label is kept so Set_Lang can fill it later.
    const Title_Band title = Make_Title_Band(this, Q(state_.SW_Code));
    title.band->setFixedHeight(Title_Band_Height);
    L_SW_Desc = title.L_SW_Desc;
    layout->addWidget(title.band);

    Panel_Group = new QScrollArea(this);
    Panel_Group->setObjectName(QStringLiteral("Panel_Group"));
    Panel_Group->setFrameShape(QFrame::NoFrame);
    Panel_Group->setFocusPolicy(Qt::NoFocus);
    Panel_Group->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resizable, the client follows the viewport's width; with horizontal scrolling off, only
    // vertical scrolling remains when the stacked panels are taller than the viewport.
    Panel_Group->setWidgetResizable(true);
    Panel_Group->verticalScrollBar()->setTracking(true);
    Panel_Group->verticalScrollBar()->setSingleStep(Row_Pitch);
    auto* group = new QWidget;
    group->setObjectName(QStringLiteral("Panel_Group_Client"));
    Paint_Background(group, Window_Colour);
    auto* group_layout = new QVBoxLayout(group);
    group_layout->setContentsMargins(0, 0, 0, 0);
    group_layout->setSpacing(0);
    // The panels are created here but placed in the group's layout only by Order_TAB_Panels.
    CP_Ethernet_Connection = new Collapsible_Panel("CP_Ethernet_Connection", group);
    CP_OPC_UA_Server = new Collapsible_Panel("CP_OPC_UA_Server", group);
    CP_J1939 = new Collapsible_Panel("CP_J1939", group);
    CP_NTP = new Collapsible_Panel("CP_NTP", group);
    Panel_Group->setWidget(group);
    Paint_Background(Panel_Group->viewport(), Window_Colour);
    // Stretch 1 gives the scroll area all the height the two bands leave.
    layout->addWidget(Panel_Group, 1);

    Build_Ethernet_Connection();
    Build_OPC_UA_Server();
    Build_J1939();
    Build_NTP();

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("Button_Band"));
    buttons->setFixedHeight(Button_Band_Height);
    constexpr int Right_Margin = 10;
    constexpr int Button_Gap = 8;
    // Cancel sits 10 px from the right edge, with OK one button width and an 8 px gap to its left.
    const int cancel_left = Client_Width - Right_Margin - Band_Button_Width;
    Btn_OK = Make_Band_Button(buttons, "Btn_OK", cancel_left - Button_Gap - Band_Button_Width);
    Btn_Cancel = Make_Band_Button(buttons, "Btn_Cancel", cancel_left);
    // Enter and Escape have no meaning in this window, so no button is the default one.
    for (QPushButton* button : {Btn_OK, Btn_Cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::Btn_CancelClick);
    layout->addWidget(buttons);

    // Runs after every Build_ call, because both steps work on widgets that already exist.
    Order_TAB_Panels();
    Move_GroupBoxs();

    // The wheel rule must see the events before the fields do: a drop-down list under the
    // pointer would otherwise change its selection instead of scrolling the panels.
    Panel_Group->viewport()->installEventFilter(this);
    // findChildren is recursive, so every header, body and field in every panel gets the filter;
    // widgets created after this line would not.
    for (QWidget* child : group->findChildren<QWidget*>())
        child->installEventFilter(this);
    group->installEventFilter(this);

    // Last, because localised_ is complete only once all panels are built.
    Set_Lang();
}

void TFParGen::Order_TAB_Panels() {
    // The cast relies on the group's layout being the QVBoxLayout made in FormCreate.
    auto* group_layout = static_cast<QVBoxLayout*>(Panel_Group->widget()->layout());
    for (Collapsible_Panel* panel : {CP_Ethernet_Connection, CP_OPC_UA_Server, CP_J1939, CP_NTP})
        group_layout->addWidget(panel);
    // The stretch takes the height left below the last panel, so panels keep their fixed heights
    // and stay packed at the top when some are collapsed.
    group_layout->addStretch(1);

    // Rows top to bottom, left to right inside a row, panel after panel, then the buttons.
    QWidget* previous = nullptr;
    // The chain follows the order findChildren returns the widgets in; labels, dot labels and
    // panel headers have no tab focus and are skipped.
    for (QWidget* child : Panel_Group->widget()->findChildren<QWidget*>()) {
        if (!(child->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            setTabOrder(previous, child);
        previous = child;
    }
    // The buttons come after the last field, OK before Cancel.
    setTabOrder(previous, Btn_OK);
    setTabOrder(Btn_OK, Btn_Cancel);
}

QLabel* TFParGen::Add_Label(Collapsible_Panel* panel, int row, const char* name) {
    auto* label = new QLabel(panel->Body());
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(Label_X, Row_Y(row), Label_Width, Field_Height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLineEdit* TFParGen::Add_Field(Collapsible_Panel* panel, int row, const char* name, int label_text,
                               int hint, std::string S::*member) {
    // The label's name is the field's with L_ for E_.
    const QByteArray label_name = QByteArray("L_") + QByteArray(name).mid(2);
    QLabel* label = Add_Label(panel, row, label_name.constData());
    auto* field = new QLineEdit(panel->Body());
    field->setObjectName(QString::fromLatin1(name));
    field->setGeometry(Field_X, Row_Y(row), Full_Field_Width, Field_Height);
    // As the buddy, the field takes focus when the label's mnemonic is used.
    label->setBuddy(field);
    // A -1 text or hint means none; Set_Lang skips that part of the entry.
    localised_.push_back({label, label_text, -1});
    localised_.push_back({field, -1, hint});
    // Show_Settings and Collect_Settings both walk this list, so a field bound here is both loaded
    // and saved.
    text_bindings_.push_back({field, member});
    return field;
}

void TFParGen::Add_Byte_Row(Collapsible_Panel* panel, int row, const char* name, int label_text,
                            int first_hint, std::string S::*const (&members)[4],
                            QLineEdit* (&fields)[4]) {
    // The gateway row passes -1 because its check box already fills the label column.
    if (label_text >= 0) {
        const QByteArray label_name = QByteArray("L_") + QByteArray(name).mid(2);
        localised_.push_back({Add_Label(panel, row, label_name.constData()), label_text, -1});
    }
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(panel->Body());
        // Byte fields are named after the row plus 1..4, E_OPC_UA_Server_IP1 to
        // E_OPC_UA_Server_IP4; Take_Dot finds the next byte by such names.
        field->setObjectName(QString::fromLatin1(name) + QString::number(i + 1));
        field->setGeometry(Byte_Field_X[i], Row_Y(row), Byte_Field_Width, Field_Height);
        localised_.push_back({field, -1, first_hint + i});
        text_bindings_.push_back({field, members[i]});
        // Only fields in this list get the dot jump in the event filter.
        dot_fields_.push_back(field);
        fields[i] = field;
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), panel->Body());
            const int left = Byte_Field_X[i] + Byte_Field_Width;
            // Each dot fills the gap between two byte fields, 252 - (191 + 55) = 6 px, and is
            // never localised or bound.
            dot->setGeometry(left, Row_Y(row), Byte_Field_X[i + 1] - left, Field_Height);
            dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        }
    }
}

QCheckBox* TFParGen::Add_Check_Box(Collapsible_Panel* panel, int row, int width, const char* name,
                                   int text, int hint, bool S::*member) {
    auto* box = new QCheckBox(panel->Body());
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(Label_X, Row_Y(row), width, Field_Height);
    localised_.push_back({box, text, hint});
    // A null member leaves the box unbound, so loading and saving skip it.
    if (member)
        flag_bindings_.push_back({box, member});
    return box;
}

void TFParGen::Build_Ethernet_Connection() {
    Collapsible_Panel* panel = CP_Ethernet_Connection;
    QLineEdit* name = Add_Field(panel, 1, "E_EthConn_Device_Name", par_gen_text::Device_Name,
                                par_gen_text::Hint_Device_Name, &S::Eth_Conn_Device_Name);
    // The limit is on typing only: a longer name from the file stays whole and may be
    // shortened, but not lengthened.
    connect(name, &QLineEdit::textChanged, name, [name](const QString& text) {
        // A 40-character name from the file sets the limit to 40; deleting down to 35 lowers it to
        // 35, and at 20 characters the limit is back to 31.
        name->setMaxLength(std::max<int>(Device_Name_Max_Length, text.size()));
    });
    CB_EthConn_En_DHCP_Cable = Add_Check_Box(
        panel, 2, Spanning_Box_Width, "CB_EthConn_En_DHCP_Cable", par_gen_text::DHCP_Cable,
        par_gen_text::Hint_DHCP_Cable, &S::Eth_Conn_DHCP_Cable);
    // Not bound: the window always shows it clear and the file always gets "0".
    CB_EthConn_En_DHCP_WiFi =
        Add_Check_Box(panel, 3, Spanning_Box_Width, "CB_EthConn_En_DHCP_WiFi",
                      par_gen_text::DHCP_WiFi, par_gen_text::Hint_DHCP_WiFi, nullptr);
    Add_Check_Box(panel, 4, Spanning_Box_Width, "CB_EthConn_Enable_DNS", par_gen_text::Enable_DNS,
                  par_gen_text::Hint_Enable_DNS, &S::Eth_Conn_Enable_DNS);
    static constexpr std::string S::*Primary[4] = {
        &S::Eth_Conn_Primary_DNS1, &S::Eth_Conn_Primary_DNS2, &S::Eth_Conn_Primary_DNS3,
        &S::Eth_Conn_Primary_DNS4};
    static constexpr std::string S::*Secondary[4] = {
        &S::Eth_Conn_Secondary_DNS1, &S::Eth_Conn_Secondary_DNS2, &S::Eth_Conn_Secondary_DNS3,
        &S::Eth_Conn_Secondary_DNS4};
    Add_Byte_Row(panel, 5, "E_EthConn_Pri_DNS_IP", par_gen_text::Primary_DNS,
                 par_gen_text::Primary_DNS_Hints, Primary, E_EthConn_Pri_DNS_IP);
    Add_Byte_Row(panel, 6, "E_EthConn_Sec_DNS_IP", par_gen_text::Secondary_DNS,
                 par_gen_text::Secondary_DNS_Hints, Secondary, E_EthConn_Sec_DNS_IP);

    // Toggling the DHCP box reruns the enabling rule for the address fields.
    connect(CB_EthConn_En_DHCP_Cable, &QCheckBox::toggled, this, &TFParGen::Move_GroupBoxs);
    connect(CB_EthConn_En_DHCP_WiFi, &QCheckBox::toggled, this, &TFParGen::Move_GroupBoxs);
}

void TFParGen::Build_OPC_UA_Server() {
    Collapsible_Panel* panel = CP_OPC_UA_Server;
    static constexpr std::string S::*Address[4] = {&S::OPC_UA_Server_IP1, &S::OPC_UA_Server_IP2,
                                                   &S::OPC_UA_Server_IP3, &S::OPC_UA_Server_IP4};
    static constexpr std::string S::*Mask[4] = {&S::OPC_UA_Server_SM1, &S::OPC_UA_Server_SM2,
                                                &S::OPC_UA_Server_SM3, &S::OPC_UA_Server_SM4};
    static constexpr std::string S::*Gateway[4] = {&S::OPC_UA_Server_GAT1, &S::OPC_UA_Server_GAT2,
                                                   &S::OPC_UA_Server_GAT3, &S::OPC_UA_Server_GAT4};
    Add_Byte_Row(panel, 1, "E_OPC_UA_Server_IP", par_gen_text::IP_Address,
                 par_gen_text::IP_Address_Hints, Address, E_OPC_UA_Server_IP);
    Add_Byte_Row(panel, 2, "E_OPC_UA_Server_SM", par_gen_text::Subnet_Mask,
                 par_gen_text::Subnet_Mask_Hints, Mask, E_OPC_UA_Server_SM);
    // The gateway row has its check box in the label column, ahead of the bytes.
    CB_OPC_UA_Server_En_GAT =
        Add_Check_Box(panel, 3, Label_Width, "CB_OPC_UA_Server_En_GAT", par_gen_text::Gateway,
                      par_gen_text::Hint_Gateway, &S::OPC_UA_Server_EN_GAT);
    // Shares row 3 with the gateway box; the box column ends at 14 + 175 = 189, just left of the
    // first byte at 191.
    Add_Byte_Row(panel, 3, "E_OPC_UA_Server_GAT", -1, par_gen_text::Gateway_Hints, Gateway,
                 E_OPC_UA_Server_GAT);
    Add_Field(panel, 4, "E_OPC_UA_Server_Port", par_gen_text::Port, par_gen_text::Hint_Port,
              &S::OPC_UA_Server_Port);
}

void TFParGen::Build_J1939() {
    Collapsible_Panel* panel = CP_J1939;
    QLabel* label = Add_Label(panel, 1, "L_J1939_Baudrate");
    CB_J1939_Baudrate = new QComboBox(panel->Body());
    CB_J1939_Baudrate->setObjectName(QStringLiteral("CB_J1939_Baudrate"));
    CB_J1939_Baudrate->setGeometry(Field_X, Row_Y(1), Full_Field_Width, Field_Height);
    // The list's item index is the index into J1939_Bit_Rates, the number kept in J1939_BAUDRATE.
    for (const J1939_Bit_Rate& rate : J1939_Bit_Rates)
        CB_J1939_Baudrate->addItem(Q(rate.label));
    label->setBuddy(CB_J1939_Baudrate);
    localised_.push_back({label, par_gen_text::Baudrate, -1});
    localised_.push_back({CB_J1939_Baudrate, -1, par_gen_text::Hint_Baudrate});

    Add_Field(panel, 2, "E_J1939_TimeOut", par_gen_text::Timeout, par_gen_text::Hint_Timeout,
              &S::J1939_TIMEOUT);
    Add_Check_Box(panel, 3, Spanning_Box_Width, "CB_J1939_Enable_Peer_To_Peer",
                  par_gen_text::Peer_To_Peer, par_gen_text::Hint_Peer_To_Peer,
                  &S::J1939_PEER_TO_PEER);
    Add_Field(panel, 4, "E_J1939_ID_Device", par_gen_text::Device_ID, par_gen_text::Hint_Device_ID,
              &S::J1939_Device_ID);
}

void TFParGen::Build_NTP() {
    Add_Field(CP_NTP, 1, "E_NTP_Server_URL", par_gen_text::Server_URL,
              par_gen_text::Hint_Server_URL, &S::NTP_Server_URL);
    Add_Field(CP_NTP, 2, "E_NTP_Poll_Time", par_gen_text::Poll_Time, par_gen_text::Hint_Poll_Time,
              &S::NTP_Poll_Time);
}

void TFParGen::Set_Lang() {
    const Text_Table& texts = state_.Texts;
    auto text = [&](int n) { return Q(texts.Get_Text(n)); };

    setWindowTitle(text(par_gen_text::Caption));
    L_SW_Desc->setText(text(par_gen_text::Description));
    L_SW_Desc->adjustSize();
    Btn_OK->setText(text(par_gen_text::Btn_OK));
    Btn_Cancel->setText(text(par_gen_text::Btn_Cancel));
    Btn_OK->setToolTip(text(par_gen_text::Hint_OK));
    Btn_Cancel->setToolTip(text(par_gen_text::Hint_Cancel));

    const std::pair<Collapsible_Panel*, int> captions[] = {
        {CP_Ethernet_Connection, par_gen_text::Panel_Ethernet_Connection},
        {CP_OPC_UA_Server, par_gen_text::Panel_OPC_UA_Server},
        {CP_J1939, par_gen_text::Panel_J1939},
        {CP_NTP, par_gen_text::Panel_NTP}};
    // Panels are numbered by their place in this list, giving captions such as "1. Ethernet
    // Connection".
    int number = 1;
    for (const auto& [panel, caption] : captions)
        panel->Set_Caption(QString::number(number++) + QStringLiteral(". ") + text(caption));

    // Labels and buttons, the check boxes included, get their text; line edits and the combo box
    // carry only a hint, set as a tooltip.
    for (const Localised_Text& entry : localised_) {
        if (entry.text >= 0) {
            if (auto* label = qobject_cast<QLabel*>(entry.widget))
                label->setText(text(entry.text));
            else if (auto* button = qobject_cast<QAbstractButton*>(entry.widget))
                button->setText(text(entry.text));
        }
        if (entry.hint >= 0)
            entry.widget->setToolTip(text(entry.hint));
    }
}

void TFParGen::showEvent(QShowEvent* event) {
    // A window brought back from the task bar is not opened anew.
    if (!event->spontaneous()) {
        // Centres the window on the screen it is on, each time it is opened.
        if (QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFParGen::FormShow() {
    // A missing file is not an error here: it yields the defaults, so only an unreadable or
    // malformed file reaches the else branch.
    Result<ParGen_Settings> loaded = Load_ParGen(state_.ParGen_File);
    if (loaded) {
        Show_Settings(loaded.value());
    } else {
        // The user sees the defaults, and OK replaces the broken file with them.
        Show_Error(this, Q(Message_With_Details(
                             state_.Texts.Get_Text(par_gen_text::File_Unreadable),
                             loaded.error().Describe(&state_.Texts, state_.Workspace_Dir),
                             state_.Texts.Get_Text(par_gen_text::File_Unreadable_Advice))));
        Show_Settings(ParGen_Settings{});
    }
}

void TFParGen::Show_Settings(const ParGen_Settings& settings) {
    // Lifted so that setText does not cut a long loaded name; typing sets it again.
    findChild<QLineEdit*>(QStringLiteral("E_EthConn_Device_Name"))->setMaxLength(32767);
    // Every bound field and box is overwritten, so nothing typed in an earlier opening survives a
    // reopen.
    for (const Text_Binding& binding : text_bindings_)
        binding.field->setText(Q(settings.*binding.member));
    for (const Flag_Binding& binding : flag_bindings_)
        binding.box->setChecked(settings.*binding.member);
    CB_EthConn_En_DHCP_WiFi->setChecked(false);
    // An index outside the table, such as 99 or -1, leaves the list with no selection instead of a
    // wrong rate.
    const bool known_rate = settings.J1939_BAUDRATE >= 0 &&
                            settings.J1939_BAUDRATE < static_cast<int>(J1939_Bit_Rates.size());
    CB_J1939_Baudrate->setCurrentIndex(known_rate ? settings.J1939_BAUDRATE : -1);
    // toggled fires only on a change, so the enabling rule is applied here explicitly even when
    // the DHCP box keeps its state.
    Move_GroupBoxs();
}

ParGen_Settings TFParGen::Collect_Settings() const {
    // Starts from defaults, but every member is then taken from the window: the bound texts and
    // flags, Wi-Fi and the rate.
    ParGen_Settings settings;
    for (const Text_Binding& binding : text_bindings_)
        settings.*binding.member = Utf8(binding.field->text());
    for (const Flag_Binding& binding : flag_bindings_)
        settings.*binding.member = binding.box->isChecked();
    settings.Eth_Conn_DHCP_WiFi = false;
    // No selection (an unknown rate loaded from the file) is saved as -1.
    settings.J1939_BAUDRATE = CB_J1939_Baudrate->currentIndex();
    return settings;
}

void TFParGen::Move_GroupBoxs() {
    // Ethernet has six rows, OPC UA and J1939 four each, NTP two.
    CP_Ethernet_Connection->Set_Expanded_Height(Panel_Height(6));
    CP_OPC_UA_Server->Set_Expanded_Height(Panel_Height(4));
    CP_J1939->Set_Expanded_Height(Panel_Height(4));
    CP_NTP->Set_Expanded_Height(Panel_Height(2));

    // Only the DHCP cable box decides which address fields and whether the Wi-Fi box are enabled;
    // fields are found by object name, and a listed name without a field is skipped.
    const ParGen_Enabling enabling = Enabling_For(CB_EthConn_En_DHCP_Cable->isChecked());
    CB_EthConn_En_DHCP_WiFi->setEnabled(enabling.DHCP_WiFi_Box);
    for (std::string_view name : DHCP_Address_Fields)
        if (auto* field = findChild<QLineEdit*>(Q(name)))
            field->setEnabled(enabling.Address_Fields);
}

void TFParGen::Btn_OKClick() {
    const ParGen_Settings settings = Collect_Settings();
    // A failed check leaves the window open with the values as typed, and nothing is written.
    if (std::optional<std::string> message = Controllo_Dati(settings, state_.Texts)) {
        Show_Error(this, Q(*message));
        return;
    }
    // A failed save also keeps the window open, so the user can try OK again.
    if (Status saved = Save_ParGen(state_.ParGen_File, settings); !saved) {
        Show_Error(this, Q(Message_With_Details(
                             state_.Texts.Get_Text(par_gen_text::File_Not_Saved),
                             saved.error().Describe(&state_.Texts, state_.Workspace_Dir),
                             state_.Texts.Get_Text(par_gen_text::File_Not_Saved_Advice))));
        return;
    }
    // Closes with acceptance only after the file has been written.
    accept();
}

void TFParGen::Btn_CancelClick() {
    // Nothing is written on cancel; the next opening reloads the file.
    reject();
}

void TFParGen::keyPressEvent(QKeyEvent* event) {
    // Not QDialog's: Escape must not close the window, Enter must not press a button.
    QWidget::keyPressEvent(event);
}

// If there is no next byte, or it is hidden in a collapsed panel or disabled by DHCP, focus stays
// where it is but the dot is still swallowed.
bool TFParGen::Take_Dot(QLineEdit* field) {
    const std::optional<std::string_view> next_name = Next_Dot_Field(Utf8(field->objectName()));
    QLineEdit* next = next_name ? findChild<QLineEdit*>(Q(*next_name)) : nullptr;
    if (next && next->isVisible() && next->isEnabled()) {
        next->setFocus(Qt::OtherFocusReason);
        next->selectAll();
        // Scrolls the panels when the next byte lies outside the viewport.
        Panel_Group->ensureWidgetVisible(next);
    }
    return true; // the dot itself never goes into a byte field
}

// A positive delta (wheel pushed away) scrolls up; each line is one 28 px step, so a setting of 3
// moves 84 px per event.
void TFParGen::Scroll_Wheel(int delta) {
    QScrollBar* bar = Panel_Group->verticalScrollBar();
    const auto action =
        delta > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    // A setting below one (none, or a page per notch) scrolls nothing.
    const int lines = wheel_scroll_lines_();
    for (int line = 0; line < lines; ++line)
        bar->triggerAction(action);
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Only a dot typed into a listed byte field is taken; every other key reaches the field.
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (field &&
            std::find(dot_fields_.begin(), dot_fields_.end(), field) != dot_fields_.end() &&
            static_cast<QKeyEvent*>(event)->text() == QStringLiteral("."))
            return Take_Dot(field);
    } else if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QWidget* client = Panel_Group->viewport();
        // The pointer is mapped into the viewport so a wheel event counts only while the pointer
        // is over the panels.
        const QPoint at = client->mapFromGlobal(wheel->globalPosition().toPoint());
        if (wheel->angleDelta().y() != 0 && client->rect().contains(at)) {
            Scroll_Wheel(wheel->angleDelta().y());
            // Consuming the event keeps a combo box or field under the pointer from acting on it.
            return true;
        }
    }
    // Events the filter does not take go on normally, including wheel events that have no vertical
    // part.
    return QDialog::eventFilter(watched, event);
}

} // namespace zr9::ui
