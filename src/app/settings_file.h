// The program settings file Quillon.xml in the workspace folder: the user's choices carried
// from one run to the next.
//
//   <Conf_Settings><lastproj><projectname/></lastproj><lastipadd><ipaddress/></lastipadd>
//   <lastlang><language/></lastlang><lastinternet><enable_internet/><enable_update/>
//   <enable_jump_field_tables/><Double_Click_Auto_Size/></lastinternet></Conf_Settings>
#pragma once

#include "common/result.h"
#include "state/program_state.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zr9 {

inline constexpr const char* Settings_File_Name = "Quillon.xml";

// The seven stored values, each with the value it takes when the file does not give it.
struct Stored_Settings {
    std::string Active_Conf_Name;
    std::string Device_IP{Default_Device_IP};
    std::string Current_Language{Default_Language};
    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field_Tables = false;
    bool Double_Click_Auto_Size = false;

    bool operator==(const Stored_Settings&) const = default;
};

// Never fails: a missing or unparsable file gives every fallback, a missing group or value
// element that one value's fallback. A flag is set only by the exact text "1"; an element
// that is present but empty gives the empty text, not the fallback.
//
// The settings element is the document's first element. A hand-edited file may start with an
// XML declaration or a comment; both are passed over rather than making every value fall back,
// since what the user meant is plain and the writer never produces either.
Stored_Settings Read_Settings_File(const std::filesystem::path& file);

// The same from the bytes of the file.
Stored_Settings Parse_Settings_File(std::string_view bytes);

// Writes the whole file anew, atomically: flags as "1" or "0", no declaration, no
// indentation. Elements of an earlier file that the program does not know are dropped. A
// failure leaves the previous file whole and is returned naming the file.
Status Write_Settings_File(const std::filesystem::path& file, const Stored_Settings& settings);

// The settings file of the state's workspace folder.
std::filesystem::path Settings_File(const Program_State& state);

// Reads the settings file into the state; Project_Dir becomes empty until the remembered
// configuration is restored.
void Read_Setting(Program_State& state);

// Writes the settings file from the state. The user-interface layer decides how to show a
// failure; the program goes on either way.
Status Save_Setting(const Program_State& state);

} // namespace zr9
