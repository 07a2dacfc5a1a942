// The software options dialog: language pages and flags, the language pick, the enabling of
// the internet options, the manual version check, OK and Cancel, and where everything sits.
#include "app/ui/soft_options_window.h"
#include "app/version_check.h"
#include "common/ui/qt_text.h"
#include "recording_messages.h"
#include "state/program_state.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using zr9::ui::TFSoftOptions;

namespace {

// A dialog over its own LANGUAGE folder, counting the language changes and version checks it
// asks for.
struct Options_Fixture {
    QTemporaryDir folder;
    zr9::Program_State state;
    int language_changes = 0;
    int version_checks = 0;
    bool newer_version = false;
    // Members are destroyed in reverse order of declaration, so the dialog goes before the state
    // and the folder that it was built over.
    std::unique_ptr<TFSoftOptions> dialog;

    Options_Fixture() {
        // Language_Dir is set before the dialog is constructed, so the dialog only ever sees the
        // files that a test writes into the temporary folder.
        state.Language_Dir = zr9::ui::Path(folder.path());
        // The first callback stands in for the program's language change. It counts the call and
        // then asks the dialog to reload its own captions through Set_Lang. The lambda reads
        // dialog only when it is invoked, and by then make_unique has finished assigning it.
        dialog = std::make_unique<TFSoftOptions>(
            state,
            [this] {
                ++language_changes;
                dialog->Set_Lang();
            },
            [this] {
                // The second callback counts each version check and answers with whatever
                // newer_version holds at that moment.
                ++version_checks;
                return newer_version;
            });
    }

    QString File(const QString& name) const { return folder.filePath(name); }

    // The default content gives a language file a single text entry. A failing QVERIFY here
    // returns only from this helper, so the failure is recorded but the calling test carries on.
    void Write(const QString& name, const QByteArray& content = "STR0 = Begin\n") const {
        QFile file(File(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Each flag is one flat colour, so a single pixel read back from the dialog later tells which
    // bitmap file it loaded.
    void Write_Flag(const QString& name, Qt::GlobalColor colour) const {
        QImage flag(36, 24, QImage::Format_RGB32);
        flag.fill(colour);
        QVERIFY(flag.save(File(name), "BMP"));
    }

    // qFatal ends the whole run when a control is missing, so callers can dereference the result
    // without checking for null.
    template <typename T = QWidget> T* Find(const char* name) const {
        T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

    QString Text(const char* name) const { return Find<QLabel>(name)->text(); }
    // isHidden reports only the widget's own hide flag. It therefore stays meaningful for controls
    // on a tab page that is not the current one, where isVisible would be false.
    bool Shown(const char* name) const { return !Find(name)->isHidden(); }
};

QString Slot_Name(int slot, const char* kind) {
    // The kind prefix is followed by the slot number, so Slot_Name(3, "L_L") gives "L_L3".
    return QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(slot);
}

// What the flag of slot 1 shows: its colour, or nothing when the picture is hidden.
QColor Flag_Colour(const Options_Fixture& fixture) {
    auto* picture = fixture.Find<QLabel>("I_L1");
    // An invalid, default QColor is what the "no flag" and "unreadable flag" rows expect.
    if (picture->isHidden())
        return {};
    // Because the flag is a single colour, the top-left pixel identifies the file whatever size
    // the picture is shown at.
    return picture->pixmap().toImage().pixelColor(0, 0);
}

// QDesktopServices hands URLs to this object instead of opening them. The test can then check the
// link target without anything being launched.
class Url_Catcher : public QObject {
    Q_OBJECT
public slots:
    // Open has to be a slot because setUrlHandler calls the handler by the method name given as a
    // string.
    void Open(const QUrl& url) { opened.push_back(url); }

public:
    std::vector<QUrl> opened;
};

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class Soft_Options_Test : public QObject {
    Q_OBJECT
private slots:
    // Seven files are used with six slots per page, so page 1 holds the first six names in
    // alphabetical order and page 2 holds "Italiano" alone.
    void Seven_Language_Files_Make_Two_Pages() {
        Options_Fixture fixture;
        const QStringList languages = {"Cesky",   "Dansk",    "Deutsch", "English",
                                       "Espanol", "Francais", "Italiano"};
        for (const QString& language : languages)
            fixture.Write(language + ".lng");
        // The .txt file must not be counted; only the seven .lng files are.
        fixture.Write("notes.txt");
        fixture.dialog->show();

        QCOMPARE(fixture.dialog->SL_Languages.size(), size_t{7});
        QCOMPARE(fixture.Text("L_Page_Lang"), QStringLiteral("Page 1 / 2"));
        // Nothing has been picked yet, so this shows the state's current language, English by
        // default.
        QCOMPARE(fixture.Text("L_Sel_Lang"), QStringLiteral("Selected Language : English"));
        // There is no earlier page, so Prev is hidden on page 1.
        QVERIFY(!fixture.Shown("Btn_Prev"));
        QVERIFY(fixture.Shown("Btn_Next"));
        for (int slot = 1; slot <= 6; ++slot) {
            const QByteArray name = Slot_Name(slot, "L_L").toLatin1();
            QVERIFY(fixture.Shown(name.constData()));
            QCOMPARE(fixture.Text(name.constData()), languages[slot - 1]);
        }

        QTest::mouseClick(fixture.Find<QPushButton>("Btn_Next"), Qt::LeftButton);
        QCOMPARE(fixture.dialog->Show_Page, 2);
        QCOMPARE(fixture.Text("L_Page_Lang"), QStringLiteral("Page 2 / 2"));
        QCOMPARE(fixture.Text("L_L1"), QStringLiteral("Italiano"));
        QVERIFY(fixture.Shown("Btn_Prev"));
        QVERIFY(!fixture.Shown("Btn_Next"));
        // Page 2 has 7 - 6 = 1 language, so slots 2 to 6 hide both their label and their picture.
        for (int slot = 2; slot <= 6; ++slot) {
            QVERIFY(!fixture.Shown(Slot_Name(slot, "L_L").toLatin1().constData()));
            QVERIFY(!fixture.Shown(Slot_Name(slot, "I_L").toLatin1().constData()));
        }

        // The handler is called directly because the button is hidden and cannot be clicked. The
        // page number must not go past the last page.
        fixture.dialog->Btn_NextClick(fixture.Find("Btn_Next"));
        QCOMPARE(fixture.dialog->Show_Page, 2);
        QTest::mouseClick(fixture.Find<QPushButton>("Btn_Prev"), Qt::LeftButton);
        QCOMPARE(fixture.dialog->Show_Page, 1);
        // Going back restores page 1, whose sixth slot is the sixth file, Francais.
        QCOMPARE(fixture.Text("L_L6"), QStringLiteral("Francais"));
    }

    void No_Language_File_Shows_Page_One_Of_None() {
        Options_Fixture fixture;
        fixture.dialog->show();
        // With no files the page count is 0 while the current page stays 1.
        QCOMPARE(fixture.Text("L_Page_Lang"), QStringLiteral("Page 1 / 0"));
        QVERIFY(!fixture.Shown("L_L1"));
        QVERIFY(!fixture.Shown("I_L1"));
        // Next remains shown even with nothing to page to, and calling it leaves the page at 1.
        QVERIFY(fixture.Shown("Btn_Next"));
        fixture.dialog->Btn_NextClick(fixture.Find("Btn_Next"));
        QCOMPARE(fixture.dialog->Show_Page, 1);
    }

    // own_flag chooses between no own bitmap, a valid red one, or a .bmp file that holds no
    // picture. default_flag decides whether DefaultFlag.bmp exists.
    void The_Flag_Is_Its_Own_Else_The_Default_Else_None_data() {
        QTest::addColumn<QByteArray>("own_flag"); // "", "red" or "broken"
        QTest::addColumn<bool>("default_flag");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("own flag") << QByteArray("red") << true << QColor(Qt::red);
        QTest::newRow("default flag") << QByteArray() << true << QColor(Qt::blue);
        QTest::newRow("no flag") << QByteArray() << false << QColor();
        // An own flag that cannot be read shows no picture at all. It does not fall back to the
        // default flag, even though the default exists.
        QTest::newRow("unreadable flag") << QByteArray("broken") << true << QColor();
    }
    void The_Flag_Is_Its_Own_Else_The_Default_Else_None() {
        QFETCH(QByteArray, own_flag);
        QFETCH(bool, default_flag);
        QFETCH(QColor, shown);
        Options_Fixture fixture;
        fixture.Write("Deutsch.lng");
        if (own_flag == "red")
            fixture.Write_Flag("Deutsch.bmp", Qt::red);
        if (own_flag == "broken")
            fixture.Write("Deutsch.bmp", "not a picture");
        if (default_flag)
            fixture.Write_Flag("DefaultFlag.bmp", Qt::blue);
        fixture.dialog->show();

        // The language label is shown in every row, whatever happens to the picture.
        QCOMPARE(Flag_Colour(fixture), shown);
        QVERIFY(fixture.Shown("L_L1"));
        QCOMPARE(fixture.Text("L_L1"), QStringLiteral("Deutsch"));
    }

    void Read_Only_Files_And_Folders_Are_Not_Offered() {
        Options_Fixture fixture;
        fixture.Write("English.lng");
        fixture.Write("Deutsch.lng");
        // A folder whose name ends in .lng must not be listed as a language.
        QVERIFY(QDir(fixture.folder.path()).mkdir(QStringLiteral("Folder.lng")));
        // Deutsch.lng is made read-only for the owner and is expected to be left out of the list.
        fs::permissions(fixture.state.Language_Dir / "Deutsch.lng", fs::perms::owner_read);
        fixture.dialog->show();
        // SL_Languages holds the file names together with their extension.
        QCOMPARE(fixture.dialog->SL_Languages, std::vector<std::string>{"English.lng"});
    }

    void A_Picked_Language_Applies_At_Once_And_Is_Stored_Only_By_OK() {
        // The recorder captures each message box and returns the answer set beforehand, so no
        // dialog blocks the test.
        zr9::test::Recording_Messages messages;
        Options_Fixture fixture;
        // Only the German file defines texts 302, 304 and 305. The English file is empty, and
        // loading it brings back the default "Language".
        fixture.Write("Deutsch.lng", "STR302 = Sprache\n"
                                     "STR304 = \xC2\xB6Gew\xC3\xA4hlte Sprache : \xC2\xB6\n"
                                     "STR305 = \xC2\xB6Seite \xC2\xB6\n");
        fixture.Write("English.lng", "");
        fixture.dialog->show();
        auto* pages = fixture.Find<QTabWidget>("PC_Options");

        // No changes nothing.
        messages.Answer(zr9::ui::Message_Answer::No);
        // Slot 1 is Deutsch in alphabetical order. The dialog asks first, and a No changes neither
        // Language_In_Use nor any text.
        fixture.dialog->LangClick(fixture.Find("L_L1"));
        QCOMPARE(messages.shown.size(), size_t{1});
        QVERIFY(messages.shown[0].kind == zr9::ui::Message_Kind::Question);
        QCOMPARE(messages.Last(),
                 QStringLiteral("Do you want to change the Language from English to Deutsch?"));
        QCOMPARE(fixture.language_changes, 0);
        QCOMPARE(fixture.dialog->Language_In_Use, std::string("English"));
        QCOMPARE(fixture.state.Texts.Get_Text(302), std::string("Language"));

        // Yes, by a click on the flag: the texts change everywhere at once.
        messages.Answer(zr9::ui::Message_Answer::Yes);
        // A click on the flag picture acts like a click on its label.
        QTest::mouseClick(fixture.Find("I_L1"), Qt::LeftButton);
        QCOMPARE(fixture.language_changes, 1);
        QCOMPARE(fixture.dialog->Language_In_Use, std::string("Deutsch"));
        // The stored language does not change when a language is picked; it changes only on OK.
        QCOMPARE(fixture.state.Current_Language, std::string("English"));
        QCOMPARE(fixture.state.Texts.Get_Text(302), std::string("Sprache"));
        // The first tab's title comes from text 302, so it follows the reload at once.
        QCOMPARE(pages->tabText(0), QStringLiteral("Sprache"));
        QCOMPARE(fixture.Text("L_Sel_Lang"), QStringLiteral("Gewählte Sprache : Deutsch"));
        QCOMPARE(fixture.Text("L_Page_Lang"), QStringLiteral("Seite 1 / 1"));

        // Cancel keeps the stored language, though the texts stay as picked.
        QTest::mouseClick(fixture.Find("Btn_Cancel"), Qt::LeftButton);
        QCOMPARE(fixture.dialog->result(), int(QDialog::Rejected));
        // Cancel rejects the dialog and leaves Current_Language as it was.
        QCOMPARE(fixture.state.Current_Language, std::string("English"));

        // The language in use may be picked again; it is asked and reloaded all the same.
        fixture.dialog->show();
        messages.Answer(zr9::ui::Message_Answer::Yes);
        // Slot 2 is English. The question names the stored language, English, as the one being
        // left, even though Deutsch was picked before Cancel.
        fixture.dialog->LangClick(fixture.Find("L_L2"));
        QCOMPARE(messages.Last(),
                 QStringLiteral("Do you want to change the Language from English to English?"));
        QCOMPARE(fixture.language_changes, 2);
        QCOMPARE(fixture.state.Texts.Get_Text(302), std::string("Language"));

        messages.Answer(zr9::ui::Message_Answer::Yes);
        fixture.dialog->LangClick(fixture.Find("L_L1"));
        // OK copies Language_In_Use into the state and accepts the dialog.
        fixture.dialog->Btn_OKClick();
        QCOMPARE(fixture.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(fixture.state.Current_Language, std::string("Deutsch"));
    }

    // The update box is enabled only while the internet box is ticked. The check button is enabled
    // only when both are ticked.
    void Update_Needs_The_Internet_And_The_Check_Needs_Both_data() {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("update_enabled");
        QTest::addColumn<bool>("check_enabled");
        QTest::newRow("neither") << false << false << false << false;
        QTest::newRow("update only") << false << true << false << false;
        QTest::newRow("internet only") << true << false << true << false;
        QTest::newRow("both") << true << true << true << true;
    }
    void Update_Needs_The_Internet_And_The_Check_Needs_Both() {
        QFETCH(bool, internet);
        QFETCH(bool, update);
        QFETCH(bool, update_enabled);
        QFETCH(bool, check_enabled);
        Options_Fixture fixture;
        fixture.state.Enable_Internet = internet;
        fixture.state.Enable_Update = update;
        fixture.dialog->show();
        auto* update_box = fixture.Find<QCheckBox>("CB_Update");
        QCOMPARE(update_box->isChecked(), update);
        QCOMPARE(update_box->isEnabled(), update_enabled);
        QCOMPARE(fixture.Find("Btn_Check_Update")->isEnabled(), check_enabled);

        // A click on the internet box turns the rule around; the update tick survives.
        fixture.Find<QTabWidget>("PC_Options")->setCurrentIndex(1);
        QTest::mouseClick(fixture.Find("CB_En_Con"), Qt::LeftButton, Qt::KeyboardModifiers(),
                          QPoint(8, 8));
        // After the click the internet setting is the opposite of the row's value, and the
        // enabling follows that new value.
        QCOMPARE(update_box->isEnabled(), !internet);
        QCOMPARE(update_box->isChecked(), update);
        QCOMPARE(fixture.Find("Btn_Check_Update")->isEnabled(), !internet && update);
    }

    void OK_Stores_The_Boxes_Even_A_Disabled_One_data() {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("jump");
        QTest::addColumn<bool>("auto_size");
        // This row ticks the update box while it is disabled, because internet is off, and still
        // expects OK to store it.
        QTest::newRow("update kept without internet") << false << true << true << false;
        QTest::newRow("all on") << true << true << true << true;
        QTest::newRow("internet and auto size") << true << false << false << true;
    }
    void OK_Stores_The_Boxes_Even_A_Disabled_One() {
        QFETCH(bool, internet);
        QFETCH(bool, update);
        QFETCH(bool, jump);
        QFETCH(bool, auto_size);
        Options_Fixture fixture;
        // Each state field starts at the opposite of the expected value, so a match after OK can
        // only come from the boxes.
        fixture.state.Enable_Internet = !internet;
        fixture.state.Enable_Update = !update;
        fixture.state.Enable_Jump_Field_Tables = !jump;
        fixture.state.Double_Click_Auto_Size = !auto_size;
        fixture.dialog->show();
        // setChecked is used instead of clicks so that a disabled box can still be ticked.
        fixture.Find<QCheckBox>("CB_En_Con")->setChecked(internet);
        fixture.Find<QCheckBox>("CB_Update")->setChecked(update);
        fixture.Find<QCheckBox>("CB_Soft_Set_Jump_Table")->setChecked(jump);
        fixture.Find<QCheckBox>("CB_DoubleClick_Auto_Size")->setChecked(auto_size);
        QTest::mouseClick(fixture.Find("Btn_OK"), Qt::LeftButton);

        QCOMPARE(fixture.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(fixture.state.Enable_Internet, internet);
        QCOMPARE(fixture.state.Enable_Update, update);
        QCOMPARE(fixture.state.Enable_Jump_Field_Tables, jump);
        QCOMPARE(fixture.state.Double_Click_Auto_Size, auto_size);
        // No language was picked, so OK keeps the default.
        QCOMPARE(fixture.state.Current_Language, std::string("English"));
    }

    void Cancel_Stores_Nothing() {
        Options_Fixture fixture;
        fixture.dialog->show();
        // All four boxes are ticked and a language is forced directly. Cancel must leave every
        // field at its default of false and the language at English.
        for (const char* box :
             {"CB_En_Con", "CB_Update", "CB_Soft_Set_Jump_Table", "CB_DoubleClick_Auto_Size"})
            fixture.Find<QCheckBox>(box)->setChecked(true);
        fixture.dialog->Language_In_Use = "Deutsch";
        QTest::mouseClick(fixture.Find("Btn_Cancel"), Qt::LeftButton);

        QCOMPARE(fixture.dialog->result(), int(QDialog::Rejected));
        QVERIFY(!fixture.state.Enable_Internet);
        QVERIFY(!fixture.state.Enable_Update);
        QVERIFY(!fixture.state.Enable_Jump_Field_Tables);
        QVERIFY(!fixture.state.Double_Click_Auto_Size);
        QCOMPARE(fixture.state.Current_Language, std::string("English"));
    }

    void The_Manual_Check_Shows_A_Link_Or_No_Update_data() {
        QTest::addColumn<bool>("newer");
        QTest::newRow("newer version") << true;
        QTest::newRow("no newer version") << false;
    }
    void The_Manual_Check_Shows_A_Link_Or_No_Update() {
        QFETCH(bool, newer);
        Options_Fixture fixture;
        // Both options are on so the check button is enabled when clicked.
        fixture.state.Enable_Internet = true;
        fixture.state.Enable_Update = true;
        fixture.newer_version = newer;
        fixture.dialog->show();
        auto* result = fixture.Find<QLabel>("LL_Check_Update");
        // The result label stays hidden until a check has run.
        QVERIFY(result->isHidden());

        fixture.Find<QTabWidget>("PC_Options")->setCurrentIndex(1);
        QTest::mouseClick(fixture.Find("Btn_Check_Update"), Qt::LeftButton);
        // Each click runs the version check once.
        QCOMPARE(fixture.version_checks, 1);
        QVERIFY(!result->isHidden());
        const QString download = QString::fromStdString(zr9::Download_Page_Address());
        if (!newer) {
            // Without a newer version the label shows plain text and no link.
            QCOMPARE(result->textFormat(), Qt::PlainText);
            QCOMPARE(result->text(), QStringLiteral("No Update Available"));
            return;
        }
        // Rich text lets the anchor act as a link whose href is the download address.
        QCOMPARE(result->textFormat(), Qt::RichText);
        QCOMPARE(result->text(), QStringLiteral("<a href=\"%1\">New Version Available. Click "
                                                "Here for more Details</a>")
                                     .arg(download));

        Url_Catcher catcher;
        // http URLs are routed to the catcher's Open slot by name. The handler is removed straight
        // after, so no later openUrl reaches the catcher once it is destroyed.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
        // Emitting linkActivated directly stands in for a click on the link, and the dialog is
        // expected to pass the URL on to QDesktopServices.
        emit result->linkActivated(download);
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(catcher.opened, std::vector<QUrl>{QUrl(download)});

        // Shown again, the dialog starts without the old result.
        fixture.dialog->hide();
        fixture.dialog->show();
        QVERIFY(result->isHidden());
    }

    // Seven languages fill a first page and leave a second one. The default flag makes every
    // picture visible so its place can be checked.
    void Every_Element_Sits_At_Its_Place() {
        Options_Fixture fixture;
        for (const char* language :
             {"Deutsch", "English", "Francais", "Italiano", "Nederlands", "Polski", "Svenska"})
            fixture.Write(QString::fromLatin1(language) + ".lng");
        fixture.Write_Flag("DefaultFlag.bmp", Qt::darkGreen);
        fixture.dialog->show();
        QCOMPARE(fixture.dialog->size(), QSize(509, 373));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(fixture.dialog->minimumSize(), fixture.dialog->maximumSize());
        QCOMPARE(fixture.dialog->windowTitle(), QStringLiteral("Software Options"));
        QCOMPARE(fixture.Find("PC_Options")->geometry(), QRect(0, 69, 509, 264));
        QCOMPARE(fixture.Find("Btn_OK")->size(), QSize(110, 28));
        QCOMPARE(fixture.Find("Btn_Cancel")->size(), QSize(110, 28));
        QCOMPARE(fixture.Text("L_SW_Code"), QStringLiteral("SWZR9"));
        QCOMPARE(fixture.Text("L_SW_Desc"), QStringLiteral("Software Options"));
        auto* pages = fixture.Find<QTabWidget>("PC_Options");
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(0), QStringLiteral("Language"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Connection Options"));
        QCOMPARE(pages->tabText(2), QStringLiteral("Software Settings"));

        // Each entry gives a control's expected parent tab page and its position. A width of 0
        // skips the size check, since the label sizes itself to its text.
        struct Place {
            const char* name;
            const char* tab;
            int left, top, width, height; // 0: as large as its text
        };
        const Place places[] = {
            {"L_Sel_Lang", "TS_Language", 12, 11, 0, 0},
            {"I_L1", "TS_Language", 24, 40, 48, 48},
            {"I_L2", "TS_Language", 26, 94, 48, 48},
            {"I_L3", "TS_Language", 24, 148, 48, 48},
            {"L_L1", "TS_Language", 80, 56, 0, 0},
            {"L_L2", "TS_Language", 80, 110, 0, 0},
            {"L_L3", "TS_Language", 80, 164, 0, 0},
            {"I_L4", "TS_Language", 254, 40, 48, 48},
            {"I_L5", "TS_Language", 254, 94, 48, 48},
            {"I_L6", "TS_Language", 254, 148, 48, 48},
            {"L_L4", "TS_Language", 310, 56, 0, 0},
            {"L_L5", "TS_Language", 310, 110, 0, 0},
            {"L_L6", "TS_Language", 310, 164, 0, 0},
            {"Btn_Prev", "TS_Language", 12, 204, 110, 28},
            {"L_Page_Lang", "TS_Language", 220, 212, 0, 0},
            {"Btn_Next", "TS_Language", 379, 205, 110, 28},
            {"CB_En_Con", "TS_Con_Options", 12, 16, 0, 0},
            {"CB_Update", "TS_Con_Options", 36, 47, 0, 0},
            {"Btn_Check_Update", "TS_Con_Options", 36, 78, 204, 28},
            {"LL_Check_Update", "TS_Con_Options", 40, 120, 0, 0},
            {"CB_Soft_Set_Jump_Table", "TS_Soft_Settings", 12, 16, 0, 0},
            {"CB_DoubleClick_Auto_Size", "TS_Soft_Settings", 12, 39, 0, 0},
        };
        for (const Place& place : places) {
            QWidget* widget = fixture.Find(place.name);
            QWidget* tab = fixture.Find(place.tab);
            // The control must sit directly on its tab page, not inside some other container.
            QVERIFY2(widget->parentWidget() == tab, place.name);
            QVERIFY2(widget->pos() == QPoint(place.left, place.top), place.name);
            if (place.width)
                QVERIFY2(widget->size() == QSize(place.width, place.height), place.name);
            // Nothing runs off its tab, and no text is cut.
            QVERIFY2(tab->rect().contains(widget->geometry()), place.name);
            // A width below sizeHint would cut off part of the text.
            QVERIFY2(widget->width() >= widget->sizeHint().width(), place.name);
        }
    }

    void Screenshots_Of_The_Three_Tabs() {
        zr9::test::Recording_Messages messages;
        Options_Fixture fixture;
        // Seven flags cycle through six colours, so the seventh, Polski, reuses index 6 % 6 = 0,
        // which is red.
        const Qt::GlobalColor colours[] = {Qt::red,     Qt::darkBlue, Qt::darkYellow,
                                           Qt::darkRed, Qt::darkCyan, Qt::darkMagenta};
        int colour = 0;
        for (const char* language :
             {"Deutsch", "English", "Espanol", "Francais", "Italiano", "Nederlands", "Polski"}) {
            fixture.Write(QString::fromLatin1(language) + ".lng");
            fixture.Write_Flag(QString::fromLatin1(language) + ".bmp", colours[colour++ % 6]);
        }
        // Turning on both internet options and a newer version makes the connection tab show
        // enabled controls and the link.
        fixture.state.Enable_Internet = true;
        fixture.state.Enable_Update = true;
        fixture.state.Enable_Jump_Field_Tables = true;
        fixture.newer_version = true;
        fixture.dialog->show();
        auto* pages = fixture.Find<QTabWidget>("PC_Options");
        pages->setCurrentIndex(1);
        // The check runs before the screenshots so the connection tab's image includes the result
        // link.
        fixture.dialog->Btn_Check_UpdateClick();

        // mkpath also creates any missing parent folders and succeeds if the folder already
        // exists.
        QDir().mkpath(QStringLiteral(ZR9_SCREENSHOT_DIR));
        for (int tab = 0; tab < pages->count(); ++tab) {
            pages->setCurrentIndex(tab);
            // Each file is named after its tab page's object name, for example
            // soft_options_TS_Language.png.
            const QString file = QDir(QStringLiteral(ZR9_SCREENSHOT_DIR))
                                     .filePath(QStringLiteral("soft_options_%1.png")
                                                   .arg(pages->widget(tab)->objectName()));
            // grab renders the dialog into a pixmap without capturing the screen.
            QVERIFY(fixture.dialog->grab().save(file));
        }
    }
};

// QTEST_MAIN creates the application object and runs the test slots. The moc include is needed
// because Q_OBJECT classes are declared in this .cpp file.
QTEST_MAIN(Soft_Options_Test)
#include "test_ui_soft_options.moc"
