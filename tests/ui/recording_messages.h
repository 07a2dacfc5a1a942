// Answers the program's message boxes in tests and keeps what they said. A test states the
// answer to each question it expects; any other question fails the test, so that a box the
// program should not have shown cannot pass unseen behind a silent No.
#pragma once

#include "common/ui/message_box.h"

#include <QString>
#include <QtTest>
#include <deque>
#include <functional>
#include <vector>

namespace zr9::test {

struct Shown_Message {
    ui::Message_Kind kind;
    QString text;
};

class Recording_Messages : public ui::Message_Sink {
public:
    Recording_Messages() { ui::Set_Message_Sink(this); }
    ~Recording_Messages() override { ui::Set_Message_Sink(nullptr); }
    Recording_Messages(const Recording_Messages&) = delete;
    Recording_Messages& operator=(const Recording_Messages&) = delete;

    // The answers to the next questions, in order. A question beyond them fails the test
    // (through `on_unexpected`) and is then answered No.
    void Answer(ui::Message_Answer answer) { answers_.push_back(answer); }

    ui::Message_Answer Show(QWidget*, ui::Message_Kind kind, const QString& text) override {
        shown.push_back({kind, text});
        if (kind != ui::Message_Kind::Question)
            return ui::Message_Answer::Ok;
        if (answers_.empty()) {
            on_unexpected(text);
            return ui::Message_Answer::No;
        }
        ui::Message_Answer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    QString Last() const { return shown.empty() ? QString() : shown.back().text; }
    void Clear() { shown.clear(); }

    std::vector<Shown_Message> shown;
    std::function<void(const QString&)> on_unexpected = [](const QString& text) {
        QTest::qFail(qPrintable(QStringLiteral("a question the test did not expect: ") + text),
                     __FILE__, __LINE__);
    };

private:
    std::deque<ui::Message_Answer> answers_;
};

} // namespace zr9::test
