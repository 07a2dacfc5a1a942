// OPC_UA_Server.xml, the list of variables the gateway's OPC UA server publishes:
//
//   <OPC_UA_Server>
//     <OPC_UA_Server_Variables>
//       <row Enable="Y" Type="Int16" Position="12" Length="2" Name="Speed"
//            ReadWrite="Read/Write" Mnemonic="..."/>
//
// and the OPC UA types a variable may have. The window, its checks, the image builder and the
// bank decoder all take the names from here; each keeps its own rules for reading them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zr9 {

namespace opcua_file {

inline constexpr const char* Root_Element = "OPC_UA_Server";
inline constexpr const char* Variables_Element = "OPC_UA_Server_Variables";
inline constexpr const char* Row_Element = "row";

// The attributes of a row element, in the order they are written.
inline constexpr const char* Enable = "Enable"; // "Y": the server publishes the variable
inline constexpr const char* Type = "Type";     // a name of OPC_UA_Types
inline constexpr const char* Position = "Position";
inline constexpr const char* Length = "Length";
inline constexpr const char* Name = "Name";
inline constexpr const char* ReadWrite = "ReadWrite"; // Read_Only_Text or Read_Write_Text
inline constexpr const char* Mnemonic = "Mnemonic";

} // namespace opcua_file

// The two values of the ReadWrite attribute.
inline constexpr std::string_view Read_Only_Text = "Read Only";
inline constexpr std::string_view Read_Write_Text = "Read/Write";

// One OPC UA type: its name in the file and in the pick list, the code the device uses for it
// (the built-in type identifier minus one), the Length written when it is picked, and whether
// the user may change that Length afterwards.
struct OPC_UA_Type {
    std::string_view name;
    uint32_t device_code;
    std::string_view length;
    bool length_locked;
};

// In pick-list order.
inline constexpr std::array<OPC_UA_Type, 13> OPC_UA_Types = {{
    {"Boolean", 0, "1", true},
    {"Signed Byte", 1, "1", true},
    {"Byte", 2, "1", true},
    {"Int16", 3, "2", true},
    {"UInt16", 4, "2", true},
    {"Int32", 5, "4", true},
    {"UInt32", 6, "4", true},
    {"Int64", 7, "8", true},
    {"UInt64", 8, "8", true},
    {"Float", 9, "4", true},
    {"Double", 10, "8", true},
    {"String", 11, "10", false},
    {"ByteString", 14, "10", false},
}};

// The type of that exact, case-sensitive name; none for any other text.
constexpr const OPC_UA_Type* Find_OPC_UA_Type(std::string_view name) {
    for (const OPC_UA_Type& type : OPC_UA_Types)
        if (type.name == name)
            return &type;
    return nullptr;
}

// The type a hand-edited text most likely means, for a hint beside a name the list does not
// know: the same name in another case or with other blanks ("int16", "SignedByte"), or the
// name the OPC UA standard gives the type where the list spells it otherwise ("SByte"). None
// when the text resembles no type.
constexpr const OPC_UA_Type* Find_OPC_UA_Type_Like(std::string_view text) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Equal when compared letter by letter in lower case, with blanks left out.
    auto same = [&](std::string_view a, std::string_view b) {
        size_t i = 0, j = 0;
        for (;;) {
            while (i < a.size() && a[i] == ' ')
                ++i;
            while (j < b.size() && b[j] == ' ')
                ++j;
            if (i == a.size() || j == b.size())
                return i == a.size() && j == b.size();
            if (lower(a[i++]) != lower(b[j++]))
                return false;
        }
    };
    for (const OPC_UA_Type& type : OPC_UA_Types)
        if (same(type.name, text))
            return &type;
    // Every other type keeps its standard name in the list.
    if (same("SByte", text))
        return Find_OPC_UA_Type("Signed Byte");
    return nullptr;
}

// The type the device knows by `device_code`; none for a code no type has.
constexpr const OPC_UA_Type* Find_OPC_UA_Type_By_Code(uint32_t device_code) {
    for (const OPC_UA_Type& type : OPC_UA_Types)
        if (type.device_code == device_code)
            return &type;
    return nullptr;
}

} // namespace zr9
