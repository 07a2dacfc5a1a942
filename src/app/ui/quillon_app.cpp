/*
 * Starts the configurator. Run_Quillon checks that a window can be shown, creates the
 * QApplication, builds Quillon_App on the program file's folder and runs the event loop.
 * Quillon_App owns the program state and the main window, and the window is built with a reference
 * to that state. Show centres the window and can tie the creation of the other windows to its
 * first showing.
 */
#include "app/ui/quillon_app.h"

#include "common/ui/qt_text.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zr9::ui {

Quillon_App::Quillon_App(const std::filesystem::path& workspace_dir, Main_Window_Options options)
    : main_window_(
          std::make_unique<TFQuilloneFirmWare>(state_, workspace_dir, std::move(options))) {}

Quillon_App::~Quillon_App() = default;

void Quillon_App::Show(bool then_create_windows) {
    TFQuilloneFirmWare& window = *main_window_;
    if (then_create_windows)
        QObject::connect(&window, &TFQuilloneFirmWare::First_Shown, &window,
                         &TFQuilloneFirmWare::Create_Windows, Qt::QueuedConnection);
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        // Centres the whole frame, title bar included, within the screen area that excludes task
        // bars.
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
}

namespace {

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable reads as empty, just like one set to an empty string.
    return value ? std::string_view(value) : std::string_view();
}

} // namespace

bool Has_Display(int argc, char** argv) {
#if defined(_WIN32) || defined(__APPLE__)
    (void)argc;
    (void)argv;
    return true;
#else
    std::string_view platform = Environment("QT_QPA_PLATFORM");
    // A -platform argument overrides the environment, and the last one wins. The test i + 1 < argc
    // keeps the value read inside argv.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            platform = argv[i + 1];
    }
    const bool needs_display =
        platform.empty() || platform.starts_with("xcb") || platform.starts_with("wayland");
    if (!needs_display)
        return true;
    return !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty();
#endif
}

int Run_Quillon(int argc, char** argv) {
    if (!Has_Display(argc, argv)) {
        std::fputs("Quillon is a windowed program and needs a display, but none was found\n"
                   "(neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Without a display, use zr9cfg from the same folder:\n"
                   "  zr9cfg build PROJECT_DIR       builds bin/bank1.bin and bin/bank2.bin\n"
                   "  zr9cfg dump BANK_FILE...       shows what the bank files hold\n"
                   "  zr9cfg check PROJECT_DIR       runs the windows' checks on a configuration\n"
                   "  zr9cfg job --workspace DIR ... writes the update job file\n",
                   stderr);
        return 1;
    }
    QApplication application(argc, argv);
    Quillon_App quillon(Path(QCoreApplication::applicationDirPath()));
    const std::string_view quit = Environment("ZR9_QUIT_WHEN_SHOWN");
    // With "1" the other windows are not created, so the program can quit right after the main
    // window's first showing.
    quillon.Show(quit != "1");
    if (quit == "1" || quit == "ready") {
        // Queued after the creation of the other windows, when there is one.
        QObject::connect(
            &quillon.Main_Window(), &TFQuilloneFirmWare::First_Shown, &application,
            [] { QTimer::singleShot(0, [] { QCoreApplication::exit(0); }); }, Qt::QueuedConnection);
    }
    return application.exec();
}

} // namespace zr9::ui
