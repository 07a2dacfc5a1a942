// The core keeps UTF-8 std::string and std::filesystem::path; the windows speak QString.
#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

namespace zr9::ui {

inline QString Q(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// On Windows the native path is a wide string and is read as UTF-16; elsewhere its native bytes
// are read as UTF-8.
inline QString Q_Path(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QString::fromStdString(path.native());
#endif
}
inline std::filesystem::path Path(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(text.toStdString());
#endif
}

} // namespace zr9::ui
