/*
 * Keeps at most one Qt translator installed for the language in use. The old one is removed before
 * any load, so a failed load leaves Qt in English with code() reporting "en".
 */
#include "common/ui/qt_catalog.h"

#include "common/ui/qt_text.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace zr9::ui {

namespace {

// Takes two or three lowercase ASCII letters only: "de" passes, "de_AT" and "../x" do not.
bool Is_Language_Code(const std::string& code) {
    if (code.size() < 2 || code.size() > 3)
        return false;
    for (char c : code)
        if (c < 'a' || c > 'z')
            return false;
    return true;
}

} // namespace

bool Qt_Catalog::Use(const std::filesystem::path& workspace_dir, const std::string& code) {
    if (code == code_)
        return true;
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    code_ = "en";
    // A code that is not one (a translator's slip) could name any file: it is taken as none.
    if (code == "en" || !Is_Language_Code(code))
        return code == "en";
    auto translator = std::make_unique<QTranslator>();
    const QString name = QStringLiteral("qtbase_") + QString::fromLatin1(code.c_str());
    // The workspace folder is tried first, then Qt's own translations folder.
    const bool loaded = translator->load(name, Q_Path(workspace_dir / Qt_Catalog_Folder)) ||
                        translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (!loaded)
        return false;
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
    code_ = code;
    return true;
}

} // namespace zr9::ui
