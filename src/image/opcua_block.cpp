/*
 * Reads the published OPC UA variables and lays them out as bank 2's variable block.
 * Read_OPC_UA_Variables parses the file through a shallow tree when Plain_Shallow_Tree gives one,
 * otherwise through a full XML parse. Either way it keeps one variable per row whose Enable
 * attribute reads as yes. Compute_OPC_UA_Addresses gives every text an absolute device address,
 * and OPC_UA_Block_Size measures the block by the same rules. Write_OPC_UA_Block writes the
 * header, the 16-byte entries and then the texts in the order the addresses were given. These
 * three must agree on text order and on the one shared empty text, or the stored addresses miss
 * their texts.
 */
#include "image/opcua_block.h"

#include "common/little_endian.h"
#include "common/text_encoding.h"
#include "common/value_rules.h"
#include "common/xml_file.h"
#include "image/memory_layout.h"
#include "image/row_attributes.h"
#include "opcua/opcua_format.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace zr9 {

namespace block = layout::opcua;

namespace {

// Indices into Variable_Attribute_Names; the last one sizes both that array and the row reader.
enum Variable_Attribute : size_t {
    V_Type,
    V_Position,
    V_Length,
    V_ReadWrite,
    V_Name,
    Variable_Attribute_Count
};
constexpr std::array<const char*, Variable_Attribute_Count> Variable_Attribute_Names = {
    opcua_file::Type, opcua_file::Position, opcua_file::Length, opcua_file::ReadWrite,
    opcua_file::Name};

using Variable_Row = Row_Attributes<Variable_Attribute_Count>;

// An unknown type name gives code 0 and a Position that is not a number gives 0. The 16-bit casts
// keep only the low 16 bits of larger numbers.
TOPC_UA_Var Read_Variable(const Variable_Row& row) {
    TOPC_UA_Var variable;
    variable.VarType = OPC_UA_Type_Code(row.Text(V_Type));
    variable.Position = static_cast<uint16_t>(Read_Int(row.Text(V_Position), 0));
    // A Length that is not a number reads as 1, a missing one as 0.
    variable.Length =
        row.Has(V_Length) ? static_cast<uint16_t>(Read_Int(row.Text(V_Length), 1)) : 0;
    // The read/write bit is set only when the text equals Read_Write_Text exactly; any other
    // value, or none, leaves Options at 0.
    variable.Options = row.Text(V_ReadWrite) == Read_Write_Text ? block::Read_Write_Bit : 0;
    variable.Name = Utf8_To_Utf16(row.Text(V_Name));
    return variable;
}

bool Is_Published(pugi::xml_node row) {
    return Is_Yes(row.attribute(opcua_file::Enable).value());
}

// Writes the text's device bytes and a terminating 0x00, and returns the byte after that
// terminator, where the next text begins.
uint8_t* Put_Text(uint8_t* at, const std::u16string& text) {
    at = Put_Device_Bytes(text, at);
    *at = 0;
    return at + 1;
}

} // namespace

uint32_t OPC_UA_Type_Code(std::string_view type_name) {
    const OPC_UA_Type* type = Find_OPC_UA_Type(type_name);
    return type ? type->device_code : 0;
}

Status Read_OPC_UA_Variables(const std::filesystem::path& opcua_file,
                             const File_Bytes_Function& read, uint32_t base,
                             TOPC_UA_Server& server) {
    Result<std::optional<std::string>> bytes = read(opcua_file);
    if (!bytes)
        return bytes.error();
    // When the file is missing, Variables and Num_Var stay untouched. The addresses are still
    // computed, so Add_NTP still points at the NTP text from the settings pass.
    if (*bytes) {
        Variable_Row variable_row(Variable_Attribute_Names);
        if (const Shallow_Tree* tree = Plain_Shallow_Tree(**bytes)) {
            // The rows below the first variables element below the root; none without them.
            std::optional<uint32_t> variables;
            // Only when the root element has the expected name; the loop stops at the first
            // matching variables element at level 1.
            if (tree->root == opcua_file::Root_Element)
                for (uint32_t i = 0; i < tree->elements.size() && !variables; ++i)
                    if (tree->elements[i].level == 1 &&
                        tree->elements[i].name == opcua_file::Variables_Element)
                        variables = i;
            // A row counts only as a direct child (level 2) of that variables element. Its first
            // Enable attribute decides, and a row without Enable is not published.
            auto published = [&](const Shallow_Tree::Element& row) {
                if (!variables || row.level != 2 || row.parent != *variables)
                    return false;
                for (const Shallow_Tree::Attribute& attribute : tree->Attributes_Of(row))
                    if (attribute.name == opcua_file::Enable)
                        return Is_Yes(attribute.value);
                return false;
            };
            // Counting first sizes Variables exactly, using the same test as the loop that reads.
            server.Variables.reserve(static_cast<size_t>(
                std::count_if(tree->elements.begin(), tree->elements.end(), published)));
            for (const Shallow_Tree::Element& row : tree->elements)
                if (published(row)) {
                    variable_row.Read(*tree, row);
                    server.Variables.push_back(Read_Variable(variable_row));
                }
        } else {
            // Reached when no shallow tree is available; only here can malformed XML stop the
            // build.
            Result<Xml_Document> document = Parse_Xml(**bytes, opcua_file);
            if (!document)
                return document.error();
            // A file without the two elements holds no variables.
            pugi::xml_node rows =
                (*document)->child(opcua_file::Root_Element).child(opcua_file::Variables_Element);
            size_t published = 0;
            // Only element nodes are counted, so comments and text between rows are skipped; the
            // reading loop below uses the same test.
            for (pugi::xml_node row : rows.children())
                if (row.type() == pugi::node_element && Is_Published(row))
                    ++published;
            server.Variables.reserve(published);
            for (pugi::xml_node row : rows.children())
                if (row.type() == pugi::node_element && Is_Published(row)) {
                    variable_row.Read(row);
                    server.Variables.push_back(Read_Variable(variable_row));
                }
        }
        // Stored as 16 bits next to the vector that the entries are written from.
        server.Num_Var = static_cast<uint16_t>(server.Variables.size());
    }
    Compute_OPC_UA_Addresses(base, server);
    return {};
}

// Example with base 0x88000, two variables, NTP "pool" and names "A" and "": Add_Num_Var is
// 0x88010 and the empty text sits at 0x88030. NTP gets 0x88031, then "A" gets 0x88036, and the
// empty name gets 0x88030. Sizes count UTF-16 units plus one terminator.
void Compute_OPC_UA_Addresses(uint32_t base, TOPC_UA_Server& server) {
    const auto n = static_cast<uint32_t>(server.Variables.size());
    server.Add_Num_Var = base + block::Header_Size;
    // Every empty text points at the one 0x00 byte after the entries.
    const uint32_t empty_text = base + block::Header_Size + block::Entry_Size * n;
    uint32_t next = empty_text + 1;
    if (server.NTP.empty()) {
        server.Add_NTP = empty_text;
    } else {
        server.Add_NTP = next;
        next += static_cast<uint32_t>(server.NTP.size()) + 1;
    }
    for (TOPC_UA_Var& variable : server.Variables) {
        if (variable.Name.empty()) {
            variable.Add_Name = empty_text;
        } else {
            variable.Add_Name = next;
            next += static_cast<uint32_t>(variable.Name.size()) + 1;
        }
    }
}

// Must match Compute_OPC_UA_Addresses: for the example there, 16 + 32 + 1 + 5 + 2 = 56 bytes,
// ending at 0x88038.
size_t OPC_UA_Block_Size(const TOPC_UA_Server& server) {
    size_t size = block::Header_Size + block::Entry_Size * server.Variables.size() + 1;
    if (!server.NTP.empty())
        size += server.NTP.size() + 1;
    for (const TOPC_UA_Var& variable : server.Variables)
        if (!variable.Name.empty())
            size += variable.Name.size() + 1;
    return size;
}

size_t Write_OPC_UA_Block(const TOPC_UA_Server& server, size_t position,
                          std::vector<uint8_t>& bank) {
    const size_t end = position + OPC_UA_Block_Size(server);
    // The bank only grows. Bytes before `position` and any bytes past the block are left as they
    // are.
    if (bank.size() < end)
        bank.resize(end);
    uint8_t* const start = bank.data() + position;

    Put_U16(start + block::Port, server.Port);
    Put_U16(start + block::Num_Var, server.Num_Var);
    Put_U32(start + block::Add_Num_Var, server.Add_Num_Var);
    Put_U32(start + block::Add_NTP, server.Add_NTP);
    Put_U32(start + block::NTP_Time, server.NTP_Time);

    uint8_t* at = start + block::Header_Size;
    for (const TOPC_UA_Var& variable : server.Variables) {
        Put_U32(at + block::Var_Type, variable.VarType);
        Put_U16(at + block::Position, variable.Position);
        Put_U16(at + block::Length, variable.Length);
        Put_U32(at + block::Options, variable.Options);
        Put_U32(at + block::Add_Name, variable.Add_Name);
        at += block::Entry_Size;
    }
    *at++ = 0; // the shared empty text
    // Same order as Compute_OPC_UA_Addresses: the NTP text first, then the names in variable
    // order. Empty texts are skipped because they all share the byte written above.
    if (!server.NTP.empty())
        at = Put_Text(at, server.NTP);
    for (const TOPC_UA_Var& variable : server.Variables)
        if (!variable.Name.empty())
            at = Put_Text(at, variable.Name);
    // Returns the offset computed from OPC_UA_Block_Size, not the write cursor.
    return end;
}

} // namespace zr9
