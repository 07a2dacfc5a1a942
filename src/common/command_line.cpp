/*
 * Takes arguments, the program's folder and console settings from each platform. Windows re-reads
 * arguments from its UTF-16 command line, finds the folder from the module's file name, and sets
 * standard output and error to binary with a UTF-8 console. Elsewhere argv stands as given, the
 * folder comes from /proc/self/exe, and the console is left alone. Both fall back to argv when the
 * system call fails.
 */
#include "common/command_line.h"

#include "common/utf8_path.h"

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
// clang-format off
#include <windows.h> // before shellapi.h, which needs its types
#include <shellapi.h>
// clang-format on
#endif

namespace zr9 {

#ifdef _WIN32

namespace {

std::string Utf8_From_Wide(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating zero (length -1), so 1 means an empty text.
    if (size <= 1)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back(); // the terminating zero
    return utf8;
}

} // namespace

std::vector<std::string> Utf8_Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8_From_Wide(wide[i]));
    LocalFree(wide);
    return arguments;
}

std::filesystem::path Program_Folder(const char* argv0) {
    wchar_t name[32768];
    const DWORD length = GetModuleFileNameW(nullptr, name, static_cast<DWORD>(std::size(name)));
    // A length equal to the buffer size means the name was cut short, so argv0 is used instead.
    if (length > 0 && length < std::size(name))
        return std::filesystem::path(std::wstring(name, length)).parent_path();
    return std::filesystem::absolute(Path_From_Utf8(argv0)).parent_path();
}

void Use_Byte_Exact_Console() {
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

#else

std::vector<std::string> Utf8_Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::filesystem::path Program_Folder(const char* argv0) {
    std::error_code error;
    // Without /proc this fails and argv0 decides.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self.parent_path();
    return std::filesystem::absolute(Path_From_Utf8(argv0)).parent_path();
}

void Use_Byte_Exact_Console() {}

#endif

} // namespace zr9
