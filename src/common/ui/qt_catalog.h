// Qt's own translations of what Qt draws itself (the labels and buttons of the file chooser,
// the context menu of a text field): the catalogue qtbase_<code>.qm of the language in use,
// from the workspace's translations folder, else from Qt's own. English, or a language without
// a catalogue, leaves Qt's English.
#pragma once

#include <QTranslator>
#include <filesystem>
#include <memory>
#include <string>

namespace zr9::ui {

// The folder of the workspace that holds the catalogues shipped with the program.
inline constexpr const char* Qt_Catalog_Folder = "translations";

class Qt_Catalog {
public:
    // `code` is the language's ISO 639-1 code ("de"), as its language file names it. Returns
    // whether Qt now speaks that language (always for "en").
    bool Use(const std::filesystem::path& workspace_dir, const std::string& code);
    const std::string& code() const { return code_; }

private:
    std::unique_ptr<QTranslator> translator_;
    std::string code_ = "en";
};

} // namespace zr9::ui
