/*
 * Parses the address as a QUrl, hands it to QDesktopServices and ignores the result.
 */
#include "app/ui/open_address.h"

#include <QDesktopServices>
#include <QUrl>

namespace zr9::ui {

void Open_Address(const QString& address) {
    QDesktopServices::openUrl(QUrl(address));
}

} // namespace zr9::ui
