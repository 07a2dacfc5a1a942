// Hands a web address to the operating system's default handler, without waiting and without
// being told the outcome. Windows take the function so that tests can see the addresses.
#pragma once

#include <QString>
#include <functional>

namespace zr9::ui {

using Open_Address_Function = std::function<void(const QString&)>;

void Open_Address(const QString& address);

// `open_address`, or Open_Address when it is empty.
inline Open_Address_Function Or_Default(Open_Address_Function open_address) {
    return open_address ? std::move(open_address) : Open_Address_Function(&Open_Address);
}

} // namespace zr9::ui
