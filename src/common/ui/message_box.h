// The windows' one way to show a message box. Tests install a sink that records the text and
// gives the answer, so that every message of the program can be read and answered without a
// person at the screen.
#pragma once

#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

namespace zr9 {
class Text_Source;
}

namespace zr9::ui {

enum class Message_Kind { Error, Warning, Information, Question };
enum class Message_Answer { Ok, Yes, No };

class Message_Sink {
public:
    virtual ~Message_Sink() = default;
    virtual Message_Answer Show(QWidget* parent, Message_Kind kind, const QString& text) = 0;
};

// Error, warning and information boxes have an OK button; a question has Yes and No. The
// buttons are captioned from the text table set by Set_Message_Texts.
Message_Answer Show_Message(QWidget* parent, Message_Kind kind, const QString& text);
// The box Show_Message shows, for a look at it without waiting for an answer.
std::unique_ptr<QMessageBox> Make_Message_Box(QWidget* parent, Message_Kind kind,
                                              const QString& text);

// The table the boxes' own buttons take their captions from (the program's one table, which
// outlives every box); nullptr leaves the English defaults.
void Set_Message_Texts(const Text_Source* texts);

inline void Show_Error(QWidget* parent, const QString& text) {
    Show_Message(parent, Message_Kind::Error, text);
}
inline bool Ask_Yes_No(QWidget* parent, const QString& text) {
    return Show_Message(parent, Message_Kind::Question, text) == Message_Answer::Yes;
}

// A question with answers of its own ("Close the Gaps", "Go Back"): true for the first. A test
// sink sees it as a question, its Yes standing for the first answer.
bool Ask_Choice(QWidget* parent, const QString& text, const QString& first, const QString& second);
// The box such a question shows, for a look at it without waiting for an answer.
std::unique_ptr<QMessageBox> Make_Choice_Box(QWidget* parent, const QString& text,
                                             const QString& first, const QString& second);

// Routes every message to `sink` instead of real boxes; nullptr restores the real boxes.
void Set_Message_Sink(Message_Sink* sink);

} // namespace zr9::ui
