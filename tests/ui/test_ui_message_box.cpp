// The message interface: every box goes to the installed sink, which answers it.
#include "common/ui/look.h"
#include "common/ui/message_box_texts.h"
#include "recording_messages.h"
#include "text/text_table.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// Qt Test case whose private slots each run as a separate test, in declaration order, inside the
// application that QTEST_MAIN builds at the end of the file.
class Message_Box_Test : public QObject {
    Q_OBJECT
private slots:
    // Answers are queued and taken in order. The first Ask_Yes_No gets Yes and the second gets No.
    // Show_Error takes no answer but is still recorded, so three boxes are shown in total.
    void Boxes_Reach_The_Sink_And_Questions_Get_Its_Answers() {
        // Declared before any box is raised, so that every box below goes to this recorder.
        zr9::test::Recording_Messages messages;
        messages.Answer(zr9::ui::Message_Answer::Yes);
        messages.Answer(zr9::ui::Message_Answer::No);
        zr9::ui::Show_Error(nullptr, QStringLiteral("Error! Project not Valid"));
        QVERIFY(zr9::ui::Ask_Yes_No(nullptr, QStringLiteral("Overwrite?")));
        QVERIFY(!zr9::ui::Ask_Yes_No(nullptr, QStringLiteral("Again?")));
        // The error box is counted too, so shown holds every box and not just the questions.
        QCOMPARE(messages.shown.size(), size_t{3});
        QCOMPARE(messages.shown[0].text, QStringLiteral("Error! Project not Valid"));
        // The recorded kind tells an error apart from a question with the same text.
        QVERIFY(messages.shown[0].kind == zr9::ui::Message_Kind::Error);
    }

    // The boxes' own buttons speak the language in use: Yes and No for a question, No the
    // default, OK for the others; without a table, the English defaults.
    void The_Buttons_Take_Their_Captions_From_The_Table() {
        using zr9::ui::Message_Kind;
        // Builds a real box for each kind and collects its button captions. The box is never
        // executed.
        auto captions = [](Message_Kind kind) {
            const auto box = zr9::ui::Make_Message_Box(nullptr, kind, QStringLiteral("?"));
            QStringList texts;
            for (QAbstractButton* button : box->buttons())
                texts << button->text();
            // Sorted, so the check does not depend on the order in which the style lays out the
            // buttons.
            texts.sort();
            return texts;
        };
        QCOMPARE(captions(Message_Kind::Question), (QStringList{"No", "Yes"}));
        // Every kind other than Question gets the single OK button.
        QCOMPARE(captions(Message_Kind::Error), QStringList{"OK"});

        // The table holds only the three button keys. The checks below show that each caption is
        // looked up by its key.
        zr9::Text_Table german;
        german.Set_Text(zr9::message_box_text::Yes, "Ja");
        german.Set_Text(zr9::message_box_text::No, "Nein");
        german.Set_Text(zr9::message_box_text::Ok, "Weiter");
        // Installs the table for every box made from here on. It stays in force until it is reset
        // below.
        zr9::ui::Set_Message_Texts(&german);
        QCOMPARE(captions(Message_Kind::Question), (QStringList{"Ja", "Nein"}));
        QCOMPARE(captions(Message_Kind::Warning), QStringList{"Weiter"});

        const auto question =
            zr9::ui::Make_Message_Box(nullptr, Message_Kind::Question, QStringLiteral("?"));
        // No is the default, so pressing Enter on a question does not answer Yes.
        QCOMPARE(question->defaultButton(), question->button(QMessageBox::No));
        // Clicking Yes ends the box with the Yes standard-button value as its result.
        question->button(QMessageBox::Yes)->click();
        QCOMPARE(question->result(), int(QMessageBox::Yes));
        // Restores the English defaults, so later slots do not see the German captions.
        zr9::ui::Set_Message_Texts(nullptr);
    }

    // Only one answer is queued, so the second question finds none left. It reaches on_unexpected
    // and returns false.
    void A_Question_The_Test_Did_Not_Expect_Fails_It() {
        zr9::test::Recording_Messages messages;
        QStringList unexpected;
        // Collects the unanswered texts, so the test can check exactly which question had no
        // answer.
        messages.on_unexpected = [&](const QString& text) { unexpected << text; };
        messages.Answer(zr9::ui::Message_Answer::Yes);
        QVERIFY(zr9::ui::Ask_Yes_No(nullptr, QStringLiteral("Overwrite?")));
        // The answered question must not be reported.
        QVERIFY(unexpected.isEmpty());
        QVERIFY(!zr9::ui::Ask_Yes_No(nullptr, QStringLiteral("Delete everything?")));
        QCOMPARE(unexpected, QStringList{QStringLiteral("Delete everything?")});
    }

    void The_Program_Font_Is_Verdana_Or_DejaVu_Sans_At_8_Points() {
        const QFont font = zr9::ui::Program_Font();
        QVERIFY(font.family() == QStringLiteral("Verdana") ||
                font.family() == QStringLiteral("DejaVu Sans"));
        // pointSize is compared exactly, so a font set in pixels would fail this check.
        QCOMPARE(font.pointSize(), 8);
    }
};

// Creates the application object that the widget-based slots need, then runs every slot.
QTEST_MAIN(Message_Box_Test)
#include "test_ui_message_box.moc"
