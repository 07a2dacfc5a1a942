#include "common/xml_file.h"

#include "common/atomic_file.h"
#include "common/text_encoding.h"

#include <algorithm>
#include <sstream>

namespace zr9 {

namespace {

constexpr unsigned Parse_Options =
    pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata_single;

int Line_At(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

} // namespace

Result<Xml_Document> Parse_Xml(std::string_view bytes, const std::filesystem::path& file) {
    std::string converted;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // UTF-16 files are turned into UTF-8 first, so that error offsets count in the same
        // units as the lines we report.
        converted = Utf16_To_Utf8(Utf16_Bytes_To_Units(bytes.substr(2), false));
        bytes = converted;
    } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
               static_cast<unsigned char>(bytes[1]) == 0xFF) {
        converted = Utf16_To_Utf8(Utf16_Bytes_To_Units(bytes.substr(2), true));
        bytes = converted;
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }

    auto document = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result parsed =
        document->load_buffer(bytes.data(), bytes.size(), Parse_Options, pugi::encoding_utf8);
    if (!parsed) {
        std::string reason = parsed.description();
        if (parsed.status == pugi::status_no_document_element)
            reason = "the file holds no XML element";
        return Error{"is not well-formed XML: " + reason, file,
                     Line_At(bytes, static_cast<size_t>(parsed.offset))};
    }

    int elements = 0;
    for (pugi::xml_node node : document->children()) {
        if (node.type() == pugi::node_element && ++elements == 2)
            return Error{"is not well-formed XML: a second root element <" +
                             std::string(node.name()) + "> follows the first",
                         file, Line_At(bytes, static_cast<size_t>(node.offset_debug()))};
    }
    return document;
}

Result<Xml_Document> Load_Xml_File(const std::filesystem::path& file) {
    Result<std::string> bytes = Read_Whole_File(file);
    if (!bytes)
        return bytes.error();
    return Parse_Xml(bytes.value(), file);
}

pugi::xml_node First_Top_Level_Node(const pugi::xml_document& document) {
    return document.first_child();
}

std::optional<std::string> Child_Text(pugi::xml_node parent, const char* name) {
    pugi::xml_node element = parent.child(name);
    if (!element)
        return std::nullopt;
    std::string text;
    for (pugi::xml_node part : element.children()) {
        switch (part.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            text += part.value();
            break;
        case pugi::node_element:
            return std::nullopt;
        default:
            break; // comments and processing instructions carry no value
        }
    }
    return text;
}

std::optional<std::string_view> Xml_Row_Values::Value(std::string_view attribute) const {
    for (pugi::xml_attribute found : element_.attributes())
        if (attribute == found.name())
            return std::string_view(found.value());
    return std::nullopt;
}

Status Save_Xml_File(const std::filesystem::path& file, const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return Write_File_Atomically(file, out.str());
}

} // namespace zr9
