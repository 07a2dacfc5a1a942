// The message interface: every box goes to the installed sink, which answers it.
#include "common/ui/look.h"
#include "recording_messages.h"

#include <QtTest>

class Message_Box_Test : public QObject {
    Q_OBJECT
private slots:
    void Boxes_Reach_The_Sink_And_Questions_Get_Its_Answers() {
        zr9::test::Recording_Messages messages;
        messages.Answer(zr9::ui::Message_Answer::Yes);
        messages.Answer(zr9::ui::Message_Answer::No);
        zr9::ui::Show_Error(nullptr, QStringLiteral("Error! Project not Valid"));
        QVERIFY(zr9::ui::Ask_Yes_No(nullptr, QStringLiteral("Overwrite?")));
        QVERIFY(!zr9::ui::Ask_Yes_No(nullptr, QStringLiteral("Again?")));
        QCOMPARE(messages.shown.size(), size_t{3});
        QCOMPARE(messages.shown[0].text, QStringLiteral("Error! Project not Valid"));
        QVERIFY(messages.shown[0].kind == zr9::ui::Message_Kind::Error);
    }

    void A_Question_The_Test_Did_Not_Expect_Fails_It() {
        zr9::test::Recording_Messages messages;
        QStringList unexpected;
        messages.on_unexpected = [&](const QString& text) { unexpected << text; };
        messages.Answer(zr9::ui::Message_Answer::Yes);
        QVERIFY(zr9::ui::Ask_Yes_No(nullptr, QStringLiteral("Overwrite?")));
        QVERIFY(unexpected.isEmpty());
        QVERIFY(!zr9::ui::Ask_Yes_No(nullptr, QStringLiteral("Delete everything?")));
        QCOMPARE(unexpected, QStringList{QStringLiteral("Delete everything?")});
    }

    void The_Program_Font_Is_Verdana_Or_DejaVu_Sans_At_8_Points() {
        const QFont font = zr9::ui::Program_Font();
        QVERIFY(font.family() == QStringLiteral("Verdana") ||
                font.family() == QStringLiteral("DejaVu Sans"));
        QCOMPARE(font.pointSize(), 8);
    }
};

QTEST_MAIN(Message_Box_Test)
#include "test_ui_message_box.moc"
