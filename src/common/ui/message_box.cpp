/*
 * Shows the program's message boxes and two-button choices, with button captions taken from a text
 * table. Two file-wide settings affect every call: an installed Message_Sink takes each message
 * instead of a box and gives its answer, and the text source supplies the captions, with the
 * built-in defaults when none is set. The Make_ functions build a box without showing it;
 * Show_Message and Ask_Choice build one, run it and read its answer.
 */
#include "common/ui/message_box.h"

#include "common/result.h"
#include "common/ui/message_box_texts.h"
#include "common/ui/qt_text.h"
#include "text/text_table.h"

#include <QMessageBox>
#include <QPushButton>

namespace zr9::ui {

namespace {

// Both are kept as given, not owned, so each must live as long as it stays installed.
Message_Sink* installed_sink = nullptr;
const Text_Source* button_texts = nullptr;

QString Button_Text(int n) {
    return button_texts ? Q(button_texts->Get_Text(n)) : Q(Default_Text(n));
}

QMessageBox::Icon Icon_Of(Message_Kind kind) {
    switch (kind) {
    case Message_Kind::Error:
        return QMessageBox::Critical;
    case Message_Kind::Warning:
        return QMessageBox::Warning;
    case Message_Kind::Information:
        return QMessageBox::Information;
    case Message_Kind::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the four kinds.
    return QMessageBox::NoIcon;
}

QString Box_Title(QWidget* parent) {
    // The title is that of the parent's top-level window, and empty without a parent.
    return parent && parent->window() ? parent->window()->windowTitle() : QString();
}

} // namespace

std::unique_ptr<QMessageBox> Make_Message_Box(QWidget* parent, Message_Kind kind,
                                              const QString& text) {
    auto box = std::make_unique<QMessageBox>(Icon_Of(kind), Box_Title(parent), text,
                                             QMessageBox::NoButton, parent);
    if (kind == Message_Kind::Question) {
        box->addButton(QMessageBox::Yes)->setText(Button_Text(message_box_text::Yes));
        box->addButton(QMessageBox::No)->setText(Button_Text(message_box_text::No));
        // No is the default, so pressing Enter does not answer Yes.
        box->setDefaultButton(QMessageBox::No);
    } else {
        box->addButton(QMessageBox::Ok)->setText(Button_Text(message_box_text::Ok));
    }
    return box;
}

Message_Answer Show_Message(QWidget* parent, Message_Kind kind, const QString& text) {
    if (installed_sink)
        return installed_sink->Show(parent, kind, text);
    const std::unique_ptr<QMessageBox> box = Make_Message_Box(parent, kind, text);
    const int answer = box->exec();
    // Any end of a box that is not a question, Escape included, counts as Ok.
    if (kind != Message_Kind::Question)
        return Message_Answer::Ok;
    return answer == QMessageBox::Yes ? Message_Answer::Yes : Message_Answer::No;
}

std::unique_ptr<QMessageBox> Make_Choice_Box(QWidget* parent, const QString& text,
                                             const QString& first, const QString& second) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, Box_Title(parent), text,
                                             QMessageBox::NoButton, parent);
    QPushButton* first_button = box->addButton(first, QMessageBox::AcceptRole);
    box->addButton(second, QMessageBox::RejectRole);
    box->setDefaultButton(first_button);
    return box;
}

bool Ask_Choice(QWidget* parent, const QString& text, const QString& first, const QString& second) {
    if (installed_sink)
        return installed_sink->Show(parent, Message_Kind::Question, text) == Message_Answer::Yes;
    const std::unique_ptr<QMessageBox> box = Make_Choice_Box(parent, text, first, second);
    box->exec();
    // Only the first button gives true; the second button, or closing the box with no button,
    // gives false.
    return box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
}

void Set_Message_Sink(Message_Sink* sink) {
    installed_sink = sink;
}

void Set_Message_Texts(const Text_Source* texts) {
    button_texts = texts;
}

} // namespace zr9::ui
