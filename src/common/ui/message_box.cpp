#include "common/ui/message_box.h"

#include <QMessageBox>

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

void Set_Message_Sink(Message_Sink* sink) {
    installed_sink = sink;
}

} // namespace zr9::ui
