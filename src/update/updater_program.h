// The maker's Ethernet updater, a program beside the workspace folders.
#pragma once

#include <filesystem>

namespace zr9 {

inline std::filesystem::path Updater_Program(const std::filesystem::path& workspace_dir) {
#ifdef _WIN32
    return workspace_dir / "Ethernet_Update.exe";
#else
    return workspace_dir / "Ethernet_Update";
#endif
}

} // namespace zr9
