/*
 * Reads and writes the program's settings file, mapping its XML elements to Stored_Settings and
 * then to Program_State. Reading goes Read_Settings_File, Parse_Settings_File, then Read_Text and
 * Read_Flag per value. Any value the file lacks keeps the default that Stored_Settings starts
 * with. Writing builds a fresh document through Add_Value and hands it to Save_Xml_File.
 * Read_Setting and Save_Setting copy the seven values between the state and that struct.
 */
#include "app/settings_file.h"

#include "common/atomic_file.h"
#include "common/value_rules.h"
#include "common/xml_file.h"

#include <optional>
#include <pugixml.hpp>

namespace zr9 {

namespace fs = std::filesystem;

namespace {

constexpr const char* Root_Element = "Conf_Settings";
constexpr const char* Project_Group = "lastproj";
constexpr const char* Project_Name = "projectname";
constexpr const char* Address_Group = "lastipadd";
constexpr const char* Address = "ipaddress";
constexpr const char* Language_Group = "lastlang";
constexpr const char* Language = "language";
constexpr const char* Options_Group = "lastinternet";
constexpr const char* Internet_Flag = "enable_internet";
constexpr const char* Update_Flag = "enable_update";
constexpr const char* Jump_Flag = "enable_jump_field_tables";
constexpr const char* Auto_Size_Flag = "Double_Click_Auto_Size";

// A missing group element gives nullopt here, so the caller keeps its default; the value element
// inside it is left to Child_Text.
std::optional<std::string> Value(pugi::xml_node settings, const char* group, const char* name) {
    pugi::xml_node group_element = settings.child(group);
    if (!group_element)
        return std::nullopt;
    return Child_Text(group_element, name);
}

// Writes the target only when a text came back; otherwise the Stored_Settings default stays.
void Read_Text(pugi::xml_node settings, const char* group, const char* name, std::string& target) {
    if (std::optional<std::string> text = Value(settings, group, name))
        target = std::move(*text);
}

// Every flag lives in the one options group, so only the element name varies between the four
// calls.
void Read_Flag(pugi::xml_node settings, const char* name, bool& target) {
    if (std::optional<std::string> text = Value(settings, Options_Group, name))
        target = Is_Flag_Set(*text);
}

// An empty value is an element without text, <name/>, as the project files write it.
void Add_Value(pugi::xml_node group, const char* name, std::string_view text) {
    pugi::xml_node element = group.append_child(name);
    if (!text.empty())
        element.text().set(std::string(text).c_str());
}

} // namespace

// A file that cannot be read gives the same all-defaults result as one that does not parse.
Stored_Settings Read_Settings_File(const fs::path& file) {
    Result<std::string> bytes = Read_Whole_File(file);
    if (!bytes)
        return Stored_Settings{};
    return Parse_Settings_File(*bytes);
}

Stored_Settings Parse_Settings_File(std::string_view bytes) {
    Stored_Settings settings;
    Result<Xml_Document> document = Parse_Xml(bytes, Settings_File_Name);
    if (!document)
        return settings;
    // The loader already drops a declaration; a leading comment is the one node to pass over.
    pugi::xml_node root = document.value()->document_element();
    // A document with no element at all gives the defaults rather than failing.
    if (!root)
        return settings;

    Read_Text(root, Project_Group, Project_Name, settings.Active_Conf_Name);
    Read_Text(root, Address_Group, Address, settings.Device_IP);
    Read_Text(root, Language_Group, Language, settings.Current_Language);
    Read_Flag(root, Internet_Flag, settings.Enable_Internet);
    Read_Flag(root, Update_Flag, settings.Enable_Update);
    Read_Flag(root, Jump_Flag, settings.Enable_Jump_Field_Tables);
    Read_Flag(root, Auto_Size_Flag, settings.Double_Click_Auto_Size);
    return settings;
}

// The document starts empty, so elements of an older file that are not written here are not
// carried over.
Status Write_Settings_File(const fs::path& file, const Stored_Settings& settings) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(Root_Element);
    Add_Value(root.append_child(Project_Group), Project_Name, settings.Active_Conf_Name);
    Add_Value(root.append_child(Address_Group), Address, settings.Device_IP);
    Add_Value(root.append_child(Language_Group), Language, settings.Current_Language);
    pugi::xml_node options = root.append_child(Options_Group);
    // The four flags share one group element, matching where Read_Flag looks for them.
    Add_Value(options, Internet_Flag, Flag_Text(settings.Enable_Internet));
    Add_Value(options, Update_Flag, Flag_Text(settings.Enable_Update));
    Add_Value(options, Jump_Flag, Flag_Text(settings.Enable_Jump_Field_Tables));
    Add_Value(options, Auto_Size_Flag, Flag_Text(settings.Double_Click_Auto_Size));
    return Save_Xml_File(file, document);
}

fs::path Settings_File(const Program_State& state) {
    return state.Workspace_Dir / Settings_File_Name;
}

// Every stored value is overwritten, either with what the file gives or with its default, so no
// value from an earlier configuration survives the read.
void Read_Setting(Program_State& state) {
    Stored_Settings settings = Read_Settings_File(Settings_File(state));
    state.Active_Conf_Name = std::move(settings.Active_Conf_Name);
    // Only the name is remembered; the folder stays empty until the configuration is restored from
    // that name.
    state.Project_Dir.clear();
    state.Device_IP = std::move(settings.Device_IP);
    state.Current_Language = std::move(settings.Current_Language);
    state.Enable_Internet = settings.Enable_Internet;
    state.Enable_Update = settings.Enable_Update;
    state.Enable_Jump_Field_Tables = settings.Enable_Jump_Field_Tables;
    state.Double_Click_Auto_Size = settings.Double_Click_Auto_Size;
}

Status Save_Setting(const Program_State& state) {
    // Aggregate initialisation follows the field order of Stored_Settings, so reordering its
    // fields would silently swap values here.
    Stored_Settings settings{state.Active_Conf_Name,      state.Device_IP,
                             state.Current_Language,      state.Enable_Internet,
                             state.Enable_Update,         state.Enable_Jump_Field_Tables,
                             state.Double_Click_Auto_Size};
    return Write_Settings_File(Settings_File(state), settings);
}

} // namespace zr9
