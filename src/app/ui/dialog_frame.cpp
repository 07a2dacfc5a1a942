/*
 * Gives a configuration dialog its shared frame: fixed size with only a close box, the program's
 * font and window colour, a title band on top, and a bottom band with a rule and the OK and Cancel
 * buttons. The caller receives the created widgets in a Dialog_Frame; the dialog owns them as
 * their parent.
 */
#include "app/ui/dialog_frame.h"

#include <QDialog>
#include <QFrame>
#include <QPushButton>

namespace zr9::ui {

Dialog_Frame Make_Dialog_Frame(QDialog* dialog, QSize client, const QString& sw_code) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setFixedSize(client);
    dialog->setFont(Program_Font());
    dialog->setAutoFillBackground(true);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, Window_Colour);
    dialog->setPalette(palette);

    Dialog_Frame frame;
    frame.title = Make_Title_Band(dialog, sw_code);

    frame.button_band = new QWidget(dialog);
    frame.button_band->setObjectName(QStringLiteral("Button_Band"));
    // The band fills the full width at the bottom of the fixed client area, so it depends on the
    // size set above.
    frame.button_band->setGeometry(0, client.height() - Button_Band_Height, client.width(),
                                   Button_Band_Height);
    auto* rule = new QFrame(frame.button_band);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(0, 0, client.width(), 2);

    // Cancel keeps 10 pixels from the right edge and OK sits one button width plus 8 pixels to its
    // left.
    const int cancel_left = client.width() - Band_Button_Width - 10;
    frame.Btn_OK =
        Make_Band_Button(frame.button_band, "Btn_OK", cancel_left - Band_Button_Width - 8);
    frame.Btn_Cancel = Make_Band_Button(frame.button_band, "Btn_Cancel", cancel_left);
    for (QPushButton* button : {frame.Btn_OK, frame.Btn_Cancel}) {
        // autoDefault is cleared as well, since a focused auto-default button would otherwise
        // still take Enter.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    return frame;
}

} // namespace zr9::ui
