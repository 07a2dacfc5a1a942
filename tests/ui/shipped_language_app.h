// The program started in a workspace that holds the shipped languages (LANGUAGE of the source
// tree) and the example configuration, opened, in the language the settings file names: as a
// user finds it after picking that language and the configuration.
#pragma once

#include "app/settings_file.h"
#include "app/ui/main_window.h"
#include "app/ui/new_project_dialog.h"
#include "app/ui/open_conf_dialog.h"
#include "app/ui/quillon_app.h"
#include "app/ui/soft_options_window.h"
#include "common/ui/qt_catalog.h"
#include "j1939/ui/receive_window.h"
#include "j1939/ui/transmit_window.h"
#include "opcua/ui/opcua_window.h"
#include "recording_messages.h"
#include "settings/ui/par_gen_window.h"
#include "temp_folder.h"
#include "update/ui/boot_window.h"

#include <QDialog>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zr9::test {

// The five language names the tests start the program in; each one is handed to the
// Shipped_Language_App constructor and written into the settings file as the current language.
inline const std::vector<std::string> Shipped_Languages = {"English", "Italiano", "Deutsch",
                                                           "Français", "Español"};

// The members are destroyed in reverse order of declaration, so the application is torn down
// before the message recorder and before the workspace folder it was running in.
struct Shipped_Language_App {
    Temp_Folder workspace;
    Recording_Messages messages;
    std::unique_ptr<ui::Quillon_App> app;

    // Everything the application reads while it starts is put in place first: the languages, Qt's
    // catalogues, the example configuration and the settings file. Any failure to write the
    // settings or to reach the expected state stops the whole run with qFatal rather than failing
    // a single check.
    explicit Shipped_Language_App(const std::string& language) {
        namespace fs = std::filesystem;
        fs::create_directories(workspace / "LANGUAGE");
        for (const fs::directory_entry& file : fs::directory_iterator(ZR9_LANGUAGE_DIR))
            fs::copy_file(file.path(), workspace.path() / "LANGUAGE" / file.path().filename());
        // Qt's catalogues as the build stages them beside the program.
        std::error_code none;
        // The error_code overload returns false instead of throwing when the folder does not
        // exist, so a build that staged no catalogues skips the copy.
        if (fs::is_directory(ZR9_QT_CATALOG_DIR, none))
            fs::copy(ZR9_QT_CATALOG_DIR, workspace.path() / ui::Qt_Catalog_Folder);
        fs::create_directories(workspace / "PROJECTS" / "Demo_Truck");
        for (const fs::directory_entry& file :
             fs::directory_iterator(fs::path(ZR9_EXAMPLES_DIR) / "Demo_Truck"))
            fs::copy_file(file.path(),
                          workspace.path() / "PROJECTS" / "Demo_Truck" / file.path().filename());
        // A separate state used only to write the settings file that the application will read
        // when it starts; it is not the state the application runs on.
        Program_State remembered;
        remembered.Workspace_Dir = workspace.path();
        remembered.Active_Conf_Name = "Demo_Truck";
        remembered.Current_Language = language;
        if (!Save_Setting(remembered))
            qFatal("the settings file could not be written");

        // These options replace the outside world. The version check reports nothing, every modal
        // dialog is answered Rejected at once so none blocks the test, and starting a program
        // reports no exit.
        ui::Main_Window_Options options;
        options.check_version = [] { return false; };
        options.show_modal = [](QDialog&) { return int(QDialog::Rejected); };
        options.start_program = [](const fs::path&, const std::string&, bool) -> Program_Exit {
            return std::nullopt;
        };
        app = std::make_unique<ui::Quillon_App>(workspace.path(), options);
        app->Show();
        // The other windows appear only after Show, so the constructor waits until the transmit
        // window exists, bounded by qWaitFor's default timeout.
        if (!QTest::qWaitFor([this] { return Main().FTransmitJ1939() != nullptr; }))
            qFatal("the other windows were not created after the main window was shown");
        // A mismatch here means the settings file was not taken as written.
        if (app->State().Current_Language != language)
            qFatal("the language %s was not taken", language.c_str());
    }

    ui::TFQuilloneFirmWare& Main() { return app->Main_Window(); }
    Program_State& State() { return app->State(); }

    // Every window of the program but the about dialog, whose texts are fixed.
    std::vector<QWidget*> Windows() {
        ui::TFQuilloneFirmWare& main = Main();
        return {&main,
                main.FNew_Project(),
                main.FOpenConf(),
                main.FSoftOptions(),
                main.FBoot(),
                main.FParGen(),
                main.FOPC_UA_Server_Access(),
                main.FReceiveJ1939(),
                main.FTransmitJ1939()};
    }
};

} // namespace zr9::test
