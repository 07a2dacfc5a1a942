#include "common/ui/message_box.h"

#include <QMessageBox>
#include <QPushButton>

namespace zr9::ui {

namespace {

Message_Sink* installed_sink = nullptr;

QString Box_Title(QWidget* parent) {
    return parent && parent->window() ? parent->window()->windowTitle() : QString();
}

} // namespace

Message_Answer Show_Message(QWidget* parent, Message_Kind kind, const QString& text) {
    if (installed_sink)
        return installed_sink->Show(parent, kind, text);
    const QString title = Box_Title(parent);
    switch (kind) {
    case Message_Kind::Error:
        QMessageBox::critical(parent, title, text);
        return Message_Answer::Ok;
    case Message_Kind::Warning:
        QMessageBox::warning(parent, title, text);
        return Message_Answer::Ok;
    case Message_Kind::Information:
        QMessageBox::information(parent, title, text);
        return Message_Answer::Ok;
    case Message_Kind::Question:
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes
                   ? Message_Answer::Yes
                   : Message_Answer::No;
    }
    return Message_Answer::Ok;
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
    return box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
}

void Set_Message_Sink(Message_Sink* sink) {
    installed_sink = sink;
}

} // namespace zr9::ui
