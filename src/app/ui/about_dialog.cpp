/*
 * Builds the fixed-size about dialog: a clickable logo, the software's identity labels, the
 * maker's address as a clickable link, and an OK button. The labels are created once in the
 * constructor. FormShow refreshes the description and version each time the program shows the
 * dialog. Clicks on the logo or the address go through the open-address function given at
 * construction, which Or_Default fills when empty.
 */
#include "app/ui/about_dialog.h"

#include "app/ui/click_label.h"
#include "app/ui/program_icons.h"
#include "app/version_check.h"
#include "common/ui/look.h"
#include "common/ui/qt_text.h"
#include "state/program_state.h"

#include <QPushButton>
#include <QShowEvent>

namespace zr9::ui {

namespace {

const QSize About_Client{425, 148};

// The label is parented to the dialog, which then owns and deletes it; adjustSize fits the label
// to its text, since no layout sizes it.
QLabel* Add_Label(QWidget* parent, const char* name, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

// The state is held by reference, so it must outlive the dialog; the description shown follows its
// current value.
TFAbout::TFAbout(const Program_State& state, Open_Address_Function open_address, QWidget* parent)
    : QDialog(parent), state_(state), open_address_(Or_Default(std::move(open_address))) {
    setObjectName(QStringLiteral("FAbout"));
    setWindowTitle(QStringLiteral("About..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The client size stays the same whatever the texts; labels do not resize the dialog.
    setFixedSize(About_Client);
    setFont(Program_Font());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Window_Colour);
    setPalette(palette);

    Image2 = new Click_Label(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(16, 16, 81, 81);
    Image2->setPixmap(Draw_Logo(81));
    Image2->setScaledContents(true);

    const int left = 116;
    const int value_left = 232;
    QLabel* Label1 = Add_Label(this, "Label1", QStringLiteral("Software Quillon "), {left, 16});
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    // Sized again after the bold font, since bold text is wider than the size measured by
    // Add_Label.
    Label1->adjustSize();
    Label2 = Add_Label(this, "Label2", Q(state_.SW_Desc), {left, 34});
    Add_Label(this, "Label6", QStringLiteral("Software Code : "), {left, 58});
    Label9 = Add_Label(this, "Label9", QStringLiteral("SWZR9"), {value_left, 58});
    Add_Label(this, "Label3", QStringLiteral("Version :"), {left, 74});
    Label10 = Add_Label(this, "Label10", QStringLiteral("1.000"), {value_left, 74});
    Add_Label(this, "Label8", QStringLiteral("Document Code :"), {left, 90});
    Label12 = Add_Label(this, "Label12", QStringLiteral("MNZR9"), {value_left, 90});

    Label4 = new Click_Label(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setText(Q(Maker_Web_Host));
    QPalette link = Label4->palette();
    link.setColor(QPalette::WindowText, QColor(0x2A, 0x7F, 0x9E));
    Label4->setPalette(link);
    QFont underlined = Label4->font();
    underlined.setUnderline(true);
    Label4->setFont(underlined);
    Label4->move(16, 118);
    Label4->adjustSize();

    LbButton1 = new QPushButton(QStringLiteral("OK"), this);
    LbButton1->setObjectName(QStringLiteral("LbButton1"));
    // Anchored at the bottom right: 425 - 16 - 90 = 319 across and 148 - 12 - 28 = 108 down.
    LbButton1->setGeometry(About_Client.width() - 16 - 90, About_Client.height() - 12 - 28, 90, 28);

    // The logo and the address share one slot, so both open the same page.
    connect(Image2, &Click_Label::clicked, this, &TFAbout::Image2Click);
    connect(Label4, &Click_Label::clicked, this, &TFAbout::Image2Click);
    connect(LbButton1, &QPushButton::clicked, this, &QDialog::accept);
}

// Only show events that the program sends itself, such as from exec(), refresh the texts; events
// from the window system, such as restoring a minimised window, do not.
void TFAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFAbout::FormShow() {
    // SW_Desc may have changed since construction, so it is read again on every programmatic show.
    Label2->setText(Q(state_.SW_Desc));
    Label2->adjustSize();
    Label9->setText(QStringLiteral("SWZR9"));
    // Replaces the text set in the constructor with the program's version.
    Label10->setText(Q(Program_Version));
    Label12->setText(QStringLiteral("MNZR9"));
    // Set again so that any resizing while the dialog was hidden is undone.
    setFixedSize(About_Client);
}

void TFAbout::Image2Click() {
    open_address_(Q(Home_Page_Address()));
}

} // namespace zr9::ui
