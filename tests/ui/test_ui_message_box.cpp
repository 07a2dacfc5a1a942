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
        zr9::ui::Show_Error(nullptr, QStringLiteral("Error! Project not Valid"));
        QVERIFY(zr9::ui::Ask_Yes_No(nullptr, QStringLiteral("Overwrite?")));
        QVERIFY(!zr9::ui::Ask_Yes_No(nullptr, QStringLiteral("Again?")));
        QCOMPARE(messages.shown.size(), size_t{3});
        QCOMPARE(messages.shown[0].text, QStringLiteral("Error! Project not Valid"));
        QVERIFY(messages.shown[0].kind == zr9::ui::Message_Kind::Error);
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
