/*
 * Builds the shared font and the parts of a window's title band and bottom button band. Each
 * widget made here is created with a Qt parent, which owns and deletes it; the returned pointers
 * only serve to place and fill the widgets.
 */
#include "common/ui/look.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace zr9::ui {

QFont Program_Font() {
    const QString family = QFontDatabase::families().contains(QStringLiteral("Verdana"))
                               ? QStringLiteral("Verdana")
                               : QStringLiteral("DejaVu Sans");
    QFont font(family);
    font.setPointSize(8);
    return font;
}

Title_Band Make_Title_Band(QWidget* parent, const QString& sw_code) {
    Title_Band title;
    title.band = new QWidget(parent);
    title.band->setObjectName(QStringLiteral("Title_Band"));
    title.band->setAutoFillBackground(true);
    QPalette palette = title.band->palette();
    palette.setColor(QPalette::Window, Qt::white);
    title.band->setPalette(palette);
    // The band takes the parent's width at the time of the call; nothing here follows a later
    // resize of the parent.
    title.band->setGeometry(0, 0, parent->width(), Title_Band_Height);

    title.L_SW_Code = new QLabel(sw_code, title.band);
    title.L_SW_Code->setObjectName(QStringLiteral("L_SW_Code"));
    QFont code_font = title.L_SW_Code->font();
    code_font.setPixelSize(32);
    title.L_SW_Code->setFont(code_font);
    title.L_SW_Code->setStyleSheet(QStringLiteral("color: #808080"));
    title.L_SW_Code->move(16, 4);
    title.L_SW_Code->adjustSize();

    // The description starts without text and, unlike the code label, is not sized here.
    title.L_SW_Desc = new QLabel(title.band);
    title.L_SW_Desc->setObjectName(QStringLiteral("L_SW_Desc"));
    QFont desc_font = title.L_SW_Desc->font();
    desc_font.setBold(true);
    title.L_SW_Desc->setFont(desc_font);
    title.L_SW_Desc->setStyleSheet(QStringLiteral("color: #808080"));
    title.L_SW_Desc->move(16, 44);
    return title;
}

QPushButton* Make_Band_Button(QWidget* band, const char* object_name, int left) {
    auto* button = new QPushButton(band);
    button->setObjectName(QString::fromLatin1(object_name));
    // Centred vertically in the 40-pixel band: (40 - 28) / 2 = 6 pixels from its top.
    button->setGeometry(left, (Button_Band_Height - Band_Button_Height) / 2, Band_Button_Width,
                        Band_Button_Height);
    return button;
}

} // namespace zr9::ui
