// The check itself lives in a module of its own (version_fetch.h, network/), loaded on the first
// check and kept loaded: the name lookup it starts may outlive a check that ran out of time.
#include "app/ui/version_check_client.h"

#include "app/ui/version_fetch.h"
#include "app/version_check.h"
#include "common/ui/qt_text.h"
#include "state/program_state.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <string>

namespace zr9::ui {

namespace {

QMutex module_lock;
QString module_file;                      // empty: beside the program
Zr9_Fetch_Version_Answer fetch = nullptr; // once loaded

Zr9_Fetch_Version_Answer Load_Fetch() {
    const QMutexLocker guard(&module_lock);
    if (fetch == nullptr) {
        QLibrary module(module_file.isEmpty()
                            ? QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/" ZR9_VERSION_FETCH_MODULE_NAME)
                            : module_file);
        fetch =
            reinterpret_cast<Zr9_Fetch_Version_Answer>(module.resolve(ZR9_VERSION_FETCH_SYMBOL));
    }
    return fetch;
}

} // namespace

void Use_Version_Fetch_Module(const QString& file) {
    const QMutexLocker guard(&module_lock);
    module_file = file;
    fetch = nullptr;
}

bool Check_Version(const QString& address, std::chrono::milliseconds time_limit) {
    // Without its module the program cannot ask, which reads as "no newer version".
    const Zr9_Fetch_Version_Answer fetch_answer = Load_Fetch();
    if (fetch_answer == nullptr)
        return false;
    const std::string url = address.isEmpty() ? Version_Service_Address() : address.toStdString();
    const std::string user_agent = std::string(Fixed_SW_Code) + '/' + std::string(Program_Version);
    std::string body(Zr9_Largest_Version_Answer, '\0');
    const int length = fetch_answer(url.c_str(), user_agent.c_str(), time_limit.count(),
                                    body.data(), Zr9_Largest_Version_Answer);
    if (length < 0)
        return false;
    body.resize(static_cast<size_t>(length));
    return Is_Newer_Version(body);
}

} // namespace zr9::ui
