/*
 * Reads the Ethernet_Update.xml job into an Update_Job, checking every value and reporting the
 * first fault with its file and line. Read_Update_Job loads the bytes; Parse_Update_Job turns them
 * into UTF-8, parses the XML and reads the job-level elements, then each Operation through
 * Read_Operation. Job_Parser keeps the normalised text, to count lines, and the number of the
 * operation being read, which is set before each operation and reset to 0 after, so its errors
 * name the operation. Operations fall back on the job's device address and boot ports, so the
 * job-level values are read first. File sizes come from a function the caller passes in;
 * Read_Update_Job passes Size_On_Disk.
 */
#include "update/updater/job_reader.h"

#include "common/atomic_file.h"
#include "common/text_encoding.h"
#include "common/utf8_path.h"
#include "common/value_rules.h"
#include "common/xml_file.h"
#include "update/protocol/updater_texts.h"

#include <algorithm>
#include <system_error>

namespace zr9 {

namespace fs = std::filesystem;
using namespace updater_text;

namespace {

// The job file as UTF-8 without a byte-order mark, so that the parser's offsets count in the
// bytes whose lines we report.
std::string Normalised(std::string_view bytes) {
    // Reads each byte as unsigned, so that bytes of 0x80 and above compare against 0xFF and 0xFE
    // without sign extension.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Only a byte-order mark marks UTF-16. Text without one is taken as UTF-8.
    const bool utf16_le = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
    const bool utf16_be = bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
    if (utf16_le || utf16_be) {
        std::u16string units;
        // Joins the bytes after the mark in pairs; in little-endian, for example, 0x41 0x00 gives
        // U+0041. An odd last byte is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            units += static_cast<char16_t>(utf16_be ? (byte(i) << 8) | byte(i + 1)
                                                    : (byte(i + 1) << 8) | byte(i));
        return Utf16_To_Utf8(units);
    }
    // The UTF-8 mark is removed so that offsets start at the first character. Any other text
    // passes unchanged.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return std::string(bytes);
}

// Holds what each check needs to word its error and locate it. Its methods return the value or a
// ready Error, and ZR9_TAKE passes that Error up.
class Job_Parser {
public:
    Job_Parser(const fs::path& file, std::string text, const Text_Source& texts)
        : file_(file), text_(std::move(text)), texts_(texts) {}

    std::string Say(int index, std::initializer_list<std::string_view> values = {}) const {
        return Worded(texts_, index, values);
    }

    // Inside an operation, the message is wrapped with Operation_Prefix and the 1-based operation
    // number. The line is always that of `at`.
    Error Fail(pugi::xml_node at, const std::string& message) const {
        return Error{operation_ > 0 ? Say(Operation_Prefix, {std::to_string(operation_), message})
                                    : message,
                     file_, Line(at)};
    }

    int Line(pugi::xml_node node) const {
        const auto offset =
            node ? static_cast<size_t>(std::max<ptrdiff_t>(node.offset_debug(), 0)) : size_t{0};
        const auto end = text_.begin() + static_cast<ptrdiff_t>(std::min(offset, text_.size()));
        return 1 + static_cast<int>(std::count(text_.begin(), end, '\n'));
    }

    // The operation (1-based) the errors from now on are about; 0 for the job itself.
    void Set_Operation(size_t operation) { operation_ = operation; }

    // The text of a required element.
    Result<std::string> Text(pugi::xml_node parent, const char* name) const {
        // A missing element is reported at its parent's line. A present but empty element gives
        // "".
        pugi::xml_node element = parent.child(name);
        if (!element)
            return Fail(parent, Say(Element_Missing, {name}));
        return std::string(element.text().get());
    }

    // A required number, read as every number of the system is read, within [low, high].
    Result<int64_t> Number(pugi::xml_node parent, const char* name, int64_t low,
                           int64_t high) const {
        Result<std::string> text = Text(parent, name);
        if (!text)
            return text.error();
        // The range error points at the element itself, not its parent.
        return Number_Text(parent.child(name), name, *text, low, high);
    }

    Result<int64_t> Number_Text(pugi::xml_node at, const char* name, const std::string& text,
                                int64_t low, int64_t high) const {
        // Read_Int gives its fallback for any text it cannot read; two different fallbacks
        // tell a real -1 apart from an unreadable text.
        const int32_t first = Read_Int(text, -1);
        const int32_t second = Read_Int(text, -2);
        if (first != second)
            return Fail(at, Say(Not_A_Number, {name, text}));
        // The bounds are inclusive. Callers pass INT32_MIN or INT32_MAX where any readable number
        // is to pass.
        if (first < low || first > high)
            return Fail(at,
                        Say(Out_Of_Range, {name, text, std::to_string(low), std::to_string(high)}));
        return static_cast<int64_t>(first);
    }

    // A port: empty or missing means `fallback` when there is one.
    Result<uint16_t> Port(pugi::xml_node parent, const char* name,
                          std::optional<uint16_t> fallback) const {
        // The fallback applies to a missing element and to one holding only blanks. Without a
        // fallback, a missing element fails here and a blank one goes to Number_Text.
        pugi::xml_node element = parent.child(name);
        const std::string text = element ? element.text().get() : "";
        if (Trim_Blanks(text).empty() && fallback)
            return *fallback;
        if (!element)
            return Fail(parent, Say(Element_Missing, {name}));
        // Port 0 is refused.
        Result<int64_t> port = Number_Text(element, name, text, 1, 65535);
        if (!port)
            return port.error();
        return static_cast<uint16_t>(*port);
    }

    // A device address: empty means `fallback` when there is one. Split_IP_Address's rules,
    // and no address that a device cannot have (0.x.x.x, multicast, broadcast).
    Result<uint32_t> Address(pugi::xml_node parent, const char* name,
                             std::optional<uint32_t> fallback) const {
        pugi::xml_node element = parent.child(name);
        const std::string text = element ? element.text().get() : "";
        if (Trim_Blanks(text).empty() && fallback)
            return *fallback;
        if (!element)
            return Fail(parent, Say(Element_Missing, {name}));
        const Split_Address split = Split_IP_Address(text);
        uint32_t address = 0;
        if (split.valid)
            for (const std::string& octet : split.octets)
                address = (address << 8) | static_cast<uint32_t>(Read_Int(octet, 0));
        if (!split.valid || !Is_Device_Address(address))
            return Fail(element, Say(Not_A_Device_Address, {name, text}));
        return address;
    }

    // A missing element gives Is_Flag_Set an empty text, and Is_Flag_Set alone decides.
    static bool Flag(pugi::xml_node parent, const char* name) {
        return Is_Flag_Set(parent.child(name).text().get());
    }

    // Splits at each comma and checks every trimmed item as a number from 0 to 255, so "1, 2, 255"
    // gives three bytes. A trailing comma adds an empty last item, which is checked like the
    // others.
    Result<std::vector<uint8_t>> Byte_List(pugi::xml_node parent, const char* name) const {
        Result<std::string> text = Text(parent, name);
        if (!text)
            return text.error();
        std::vector<uint8_t> bytes;
        std::string_view rest = *text;
        for (;;) {
            const size_t comma = rest.find(',');
            const std::string item(Trim_Blanks(rest.substr(0, comma)));
            Result<int64_t> value = Number_Text(parent.child(name), name, item, 0, 255);
            // Number_Text's own error is replaced by one naming the whole list and the item it
            // stopped at.
            if (!value)
                return Fail(parent.child(name), Say(Not_A_Byte_List, {name, *text, item}));
            bytes.push_back(static_cast<uint8_t>(*value));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        // The count is checked only after the whole list has been read.
        if (bytes.size() > 64)
            return Fail(parent.child(name), Say(Too_Many_Bytes, {name}));
        return bytes;
    }

private:
    fs::path file_;
    std::string text_;
    const Text_Source& texts_;
    size_t operation_ = 0;
};

#define ZR9_TAKE(target, expression)                                                               \
    do {                                                                                           \
        auto taken_ = (expression);                                                                \
        if (!taken_)                                                                               \
            return taken_.error();                                                                 \
        target = static_cast<std::decay_t<decltype(target)>>(*taken_);                             \
    } while (false)

// Reads one Operation element. Empty address and port elements take the job's values, and the file
// is resolved and checked before any number is read. The CSS and internal-data values are required
// only when their flag is set.
Result<Job_Operation> Read_Operation(const Job_Parser& parser, pugi::xml_node node,
                                     const Update_Job& job, const File_Size_Function& file_size) {
    Job_Operation operation;
    operation.line = parser.Line(node);
    operation.protection_enabled = Job_Parser::Flag(node, "Ope_Protection_Enabled");
    operation.go_to_boot_before = Job_Parser::Flag(node, "Ope_GoToBoot_Before");
    operation.go_to_app_before = Job_Parser::Flag(node, "Ope_GoToApp_Before");
    // An empty Ope_IP_Address, as the configurator writes it, means the job's device.
    ZR9_TAKE(operation.boot.address, parser.Address(node, "Ope_IP_Address", job.device_address));
    ZR9_TAKE(operation.boot.port, parser.Port(node, "Ope_Port", job.boot_port));
    ZR9_TAKE(operation.port_sec, parser.Port(node, "Ope_Port_Sec", job.boot_port_sec));
    operation.erase_memory = Job_Parser::Flag(node, "Ope_Erase_Memory");

    std::string name;
    ZR9_TAKE(name, parser.Text(node, "Ope_FileName"));
    if (Trim_Blanks(name).empty())
        return parser.Fail(node.child("Ope_FileName"), parser.Say(No_File_Named));
    operation.file = Path_From_Utf8(name);
    // A relative name is taken from the job file's folder, not from the current folder.
    if (operation.file.is_relative())
        operation.file = job.file.parent_path() / operation.file;
    // No size means the file is missing or not a regular file. A size of 0 is refused separately,
    // since nothing could be sent from it.
    const std::optional<uintmax_t> size = file_size(operation.file);
    if (!size)
        return parser.Fail(node.child("Ope_FileName"), parser.Say(File_Missing, {name}));
    if (*size == 0)
        return parser.Fail(node.child("Ope_FileName"), parser.Say(File_Empty, {name}));

    ZR9_TAKE(operation.start_address, parser.Number(node, "Ope_Start_Address", 0, INT32_MAX));
    // Ope_Memory_Type may be absent, and then the field keeps its default. When it is present it
    // must be a number from 0 to 255.
    pugi::xml_node memory_type = node.child("Ope_Memory_Type");
    if (memory_type)
        ZR9_TAKE(operation.memory_type, parser.Number(node, "Ope_Memory_Type", 0, 255));
    ZR9_TAKE(operation.bank_type, parser.Number(node, "Ope_Bank_Type", 0, 255));
    operation.read_back = Job_Parser::Flag(node, "Ope_Read_Back");

    operation.write_css = Job_Parser::Flag(node, "Ope_Write_CSS");
    if (operation.write_css) {
        ZR9_TAKE(operation.css_address, parser.Number(node, "Ope_Address_CSS", 0, INT32_MAX));
        ZR9_TAKE(operation.css_command, parser.Number(node, "Ope_Command_CSS", 0, 255));
    }
    operation.write_internal_data = Job_Parser::Flag(node, "Ope_Write_Internal_Data");
    if (operation.write_internal_data) {
        ZR9_TAKE(operation.wid_address, parser.Number(node, "Ope_WID_Address", 0, INT32_MAX));
        ZR9_TAKE(operation.wid_command, parser.Number(node, "Ope_WID_Command", 0, 255));
        ZR9_TAKE(operation.wid_data, parser.Byte_List(node, "Ope_WID_Data"));
    }
    // job.protections was filled before any operation was read, so this check sees every code in
    // the job.
    if ((operation.write_internal_data || operation.protection_enabled) && job.protections.empty())
        return parser.Fail(node, parser.Say(No_Protection_Code));
    operation.go_to_app_after = Job_Parser::Flag(node, "Ope_GoToApp_After");
    return operation;
}

// Directories, missing paths and failed status checks all count as absent.
std::optional<uintmax_t> Size_On_Disk(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return std::nullopt;
    const uintmax_t size = fs::file_size(file, error);
    // A size that cannot be read counts as an empty file: nothing could be sent from it.
    return error ? 0 : size;
}

} // namespace

Result<Update_Job> Read_Update_Job(const fs::path& file, const Text_Source& texts) {
    std::error_code error;
    if (!fs::exists(file, error))
        return Error{texts.Get_Text(Job_Missing), file, 0};
    Result<std::string> bytes = Read_Whole_File(file);
    if (!bytes)
        return bytes.error();
    return Parse_Update_Job(*bytes, file, Size_On_Disk, texts);
}

Result<Update_Job> Parse_Update_Job(std::string_view bytes, const fs::path& file,
                                    const File_Size_Function& file_size, const Text_Source& texts) {
    // Normalised before parsing, so the parser's offsets and Line count the same bytes.
    const std::string text = Normalised(bytes);
    Result<Xml_Document> document = Parse_Xml(text, file);
    if (!document)
        return document.error();

    Job_Parser parser(file, text, texts);
    pugi::xml_node root = First_Top_Level_Node(**document);
    // The first top-level node must be the element Ethernet_Update; a comment or any other element
    // there is refused.
    if (root.type() != pugi::node_element || std::string_view(root.name()) != "Ethernet_Update")
        return parser.Fail(root, parser.Say(Not_A_Job));

    Update_Job job;
    job.file = file;
    job.title = root.child("Title").text().get();
    int64_t version = 0;
    // Read over the whole int32 range, so that any readable number reaches the version message
    // instead of a range error. It must equal Job_Version exactly.
    ZR9_TAKE(version, parser.Number(root, "Version", INT32_MIN, INT32_MAX));
    if (version != Job_Version)
        return parser.Fail(root.child("Version"),
                           parser.Say(Version_Unsupported,
                                      {std::to_string(version), std::to_string(Job_Version)}));
    // The address text is kept as written, beside the parsed number.
    ZR9_TAKE(job.device_text, parser.Text(root, "IP_Address_Dev"));
    ZR9_TAKE(job.device_address, parser.Address(root, "IP_Address_Dev", std::nullopt));
    // Job-level ports have no fallback, so each one is required.
    ZR9_TAKE(job.application_port, parser.Port(root, "Application_Port", std::nullopt));
    ZR9_TAKE(job.boot_port, parser.Port(root, "Boot_Port", std::nullopt));
    ZR9_TAKE(job.boot_port_sec, parser.Port(root, "Boot_Port_Sec", std::nullopt));
    // Address_Protection is optional and keeps its default when absent.
    if (root.child("Address_Protection"))
        ZR9_TAKE(job.address_protection, parser.Number(root, "Address_Protection", 0, INT32_MAX));
    // A missing Protections element yields no codes, and any unreadable code ends the read.
    for (pugi::xml_node code : root.child("Protections").children("Protection")) {
        Result<int64_t> value =
            parser.Number_Text(code, "Protection", code.text().get(), 0, INT32_MAX);
        if (!value)
            return value.error();
        job.protections.push_back(static_cast<uint32_t>(*value));
    }

    pugi::xml_node operations = root.child("Operations");
    if (!operations)
        return parser.Fail(root, parser.Say(Element_Missing, {"Operations"}));
    for (pugi::xml_node node : operations.children("Operation")) {
        // Numbers the operation, 1-based, before reading it, so its errors name it.
        parser.Set_Operation(job.operations.size() + 1);
        Result<Job_Operation> operation = Read_Operation(parser, node, job, file_size);
        if (!operation)
            return operation.error();
        job.operations.push_back(std::move(operation).value());
    }
    // Reset so that the errors below are reported as job-level errors.
    parser.Set_Operation(0);
    if (const std::string project = root.child("Project_Folder").text().get();
        !Trim_Blanks(project).empty()) {
        // A relative folder is taken from the job file's folder. A blank one leaves project_folder
        // empty.
        job.project_folder = Path_From_Utf8(project);
        if (job.project_folder.is_relative())
            job.project_folder = job.file.parent_path() / job.project_folder;
    }
    // Checked last, after Project_Folder, and reported at the Operations element.
    if (job.operations.empty())
        return parser.Fail(operations, parser.Say(No_Operations));
    return job;
}

} // namespace zr9
