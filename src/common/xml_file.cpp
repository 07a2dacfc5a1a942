#include "common/xml_file.h"

#include "common/atomic_file.h"
#include "common/core_texts.h"
#include "common/text_encoding.h"
#include "common/xml_quick_check.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <expat.h>
#include <sstream>
#include <vector>

namespace zr9 {

namespace {

constexpr unsigned Parse_Options =
    pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata_single;

struct Place {
    int line = 1;
    int column = 1;
};

// Lines end at LF, CR LF or a lone CR, as XML reads them; columns count characters, not bytes,
// so that an editor's cursor lands on the place.
Place Place_At(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    Place place;
    for (size_t i = 0; i < offset; ++i) {
        const char c = text[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++place.line;
            place.column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++place.column;
        }
    }
    return place;
}

Error Xml_Error(Table_Text text, std::vector<std::string> values, std::string_view bytes,
                size_t offset, const std::filesystem::path& file) {
    const Place place = Place_At(bytes, offset);
    return Error{text, std::move(values), file, place.line, place.column};
}

bool Is_Name_Byte(char c) {
    return c != '=' && c != '/' && c != '>' && c != '<' && c != '"' && c != '\'' && c != ';' &&
           c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '&';
}

// The XML name that starts at `offset`.
std::string Name_At(std::string_view bytes, size_t offset) {
    size_t end = offset;
    while (end < bytes.size() && Is_Name_Byte(bytes[end]))
        ++end;
    return std::string(bytes.substr(offset, end - offset));
}

// The character at `offset`: its code point, or -1 when the bytes there are not UTF-8.
long Character_At(std::string_view bytes, size_t offset) {
    for (size_t length = 1; length <= 4 && offset + length <= bytes.size(); ++length) {
        const std::string_view sequence = bytes.substr(offset, length);
        if (Is_Valid_Utf8(sequence)) {
            std::u16string units = Utf8_To_Utf16(sequence);
            if (units.size() == 2)
                return 0x10000 + ((static_cast<long>(units[0]) - 0xD800) << 10) +
                       (static_cast<long>(units[1]) - 0xDC00);
            return units.empty() ? -1 : static_cast<long>(units[0]);
        }
    }
    return -1;
}

bool Is_Xml_Character(long c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

std::string Hex(unsigned long value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*lX", digits, value);
    return text;
}

// Whether `offset` lies inside a quoted attribute value of the tag around it.
bool Inside_Attribute_Value(std::string_view bytes, size_t offset) {
    const size_t tag = bytes.rfind('<', offset == 0 ? 0 : offset - 1);
    if (tag == std::string_view::npos || tag == offset)
        return false;
    char quote = 0;
    for (size_t i = tag; i < offset; ++i) {
        if (quote == 0 && (bytes[i] == '"' || bytes[i] == '\''))
            quote = bytes[i];
        else if (bytes[i] == quote)
            quote = 0;
        else if (quote == 0 && bytes[i] == '>')
            return false;
    }
    return quote != 0;
}

// The name of the start tag that is still open at `offset`: a "<" came before it, but no ">".
std::optional<std::string> Open_Tag_Before(std::string_view bytes, size_t offset) {
    const size_t tag = bytes.rfind('<', offset == 0 ? 0 : offset - 1);
    if (tag == std::string_view::npos || tag == offset || tag + 1 >= bytes.size() ||
        !Is_Name_Byte(bytes[tag + 1]) || bytes[tag + 1] == '!' || bytes[tag + 1] == '?')
        return std::nullopt;
    if (bytes.substr(tag, offset - tag).find('>') != std::string_view::npos)
        return std::nullopt;
    return Name_At(bytes, tag + 1);
}

// The attribute whose value should start at `offset` after its "=", or none.
std::optional<std::string> Attribute_Before(std::string_view bytes, size_t offset) {
    size_t i = offset;
    while (i > 0 && (bytes[i - 1] == ' ' || bytes[i - 1] == '\t' || bytes[i - 1] == '\r' ||
                     bytes[i - 1] == '\n'))
        --i;
    if (i == 0 || bytes[i - 1] != '=')
        return std::nullopt;
    --i;
    while (i > 0 && (bytes[i - 1] == ' ' || bytes[i - 1] == '\t'))
        --i;
    size_t start = i;
    while (start > 0 && Is_Name_Byte(bytes[start - 1]))
        --start;
    if (start == i)
        return std::nullopt;
    return std::string(bytes.substr(start, i - start));
}

// The first "&name;" at or after `offset` that names none of the five entities of XML.
size_t Unknown_Reference_From(std::string_view bytes, size_t offset) {
    for (size_t at = bytes.find('&', offset); at != std::string_view::npos;
         at = bytes.find('&', at + 1)) {
        const std::string name = Name_At(bytes, at + 1);
        if (!name.empty() && name[0] != '#' && name != "lt" && name != "gt" && name != "amp" &&
            name != "quot" && name != "apos")
            return at;
    }
    return offset;
}

// What expat's reader saw of the document, for the words of a refusal.
struct Reading {
    XML_Parser parser = nullptr;
    std::vector<std::string> open; // the elements not yet closed, innermost last
    std::vector<size_t> open_at;   // where each of them starts
    std::string root;
    bool document_type = false;
};

void XMLCALL On_Start(void* data, const XML_Char* name, const XML_Char**) {
    auto* reading = static_cast<Reading*>(data);
    if (reading->root.empty())
        reading->root = name;
    reading->open.emplace_back(name);
    reading->open_at.push_back(static_cast<size_t>(XML_GetCurrentByteIndex(reading->parser)));
}

void XMLCALL On_End(void* data, const XML_Char*) {
    auto* reading = static_cast<Reading*>(data);
    reading->open.pop_back();
    reading->open_at.pop_back();
}

// The project files never declare a document type, and a declaration could define entities
// that pugixml would leave unexpanded: refused, not read.
void XMLCALL On_Document_Type(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* reading = static_cast<Reading*>(data);
    reading->document_type = true;
    XML_StopParser(reading->parser, XML_FALSE);
}

// Words for the fault expat found at `offset`: what stands there, and what to do about it.
Error Describe_Fault(XML_Error code, const Reading& reading, std::string_view bytes, size_t offset,
                     const std::filesystem::path& file) {
    namespace t = core_text;
    const std::string_view here = bytes.substr(std::min(offset, bytes.size()));
    auto at = [&](Table_Text text, std::vector<std::string> values = {}) {
        return Xml_Error(text, std::move(values), bytes, offset, file);
    };
    switch (code) {
    case XML_ERROR_NO_ELEMENTS:
        if (reading.root.empty())
            return Xml_Error(t::Xml_No_Element, {}, bytes, bytes.size(), file);
        // Named where the element starts: the end of a cut file says nothing about it.
        if (!reading.open.empty())
            return Xml_Error(t::Xml_Ends_In_Element, {reading.open.back()}, bytes,
                             reading.open_at.back(), file);
        break;
    case XML_ERROR_INVALID_TOKEN: {
        if (here.empty())
            return at(t::Xml_Not_Markup);
        const long c = Character_At(bytes, offset);
        if (c < 0)
            return at(t::Xml_Not_Utf8, {Hex(static_cast<unsigned char>(here.front()), 2)});
        if (!Is_Xml_Character(c))
            return at(t::Xml_Forbidden_Character, {Hex(static_cast<unsigned long>(c), 4)});
        if (c == '<' && Inside_Attribute_Value(bytes, offset))
            return at(t::Xml_Less_Than_In_Attribute);
        if (c == '<')
            if (std::optional<std::string> tag = Open_Tag_Before(bytes, offset))
                return at(t::Xml_Unclosed_Tag, {*tag});
        // expat stops on the character after a bare "&" and on the ">" of "]]>".
        if (c == '&')
            return at(t::Xml_Bare_Ampersand);
        if (offset > 0 && bytes[offset - 1] == '&')
            return Xml_Error(t::Xml_Bare_Ampersand, {}, bytes, offset - 1, file);
        if (here.starts_with("]]>"))
            return at(t::Xml_Cdata_End_In_Text);
        if (offset >= 2 && bytes.substr(offset - 2).starts_with("]]>"))
            return Xml_Error(t::Xml_Cdata_End_In_Text, {}, bytes, offset - 2, file);
        if (std::optional<std::string> attribute = Attribute_Before(bytes, offset))
            return at(t::Xml_Unquoted_Attribute, {*attribute});
        return at(t::Xml_Not_Markup);
    }
    case XML_ERROR_UNCLOSED_TOKEN:
        if (here.starts_with("<!--"))
            return at(t::Xml_Unclosed_Comment);
        if (here.starts_with("<![CDATA["))
            return at(t::Xml_Unclosed_Cdata);
        return at(t::Xml_Unclosed_Tag, {Name_At(bytes, offset + 1)});
    case XML_ERROR_PARTIAL_CHAR:
        return at(t::Xml_Ends_In_Character);
    case XML_ERROR_TAG_MISMATCH: {
        // expat stops on the end tag's name; the place is its "</".
        const size_t tag = here.starts_with("</") ? offset : offset >= 2 ? offset - 2 : 0;
        return Xml_Error(t::Xml_Mismatched_Tag,
                         {Name_At(bytes, tag + 2), reading.open.empty() ? "" : reading.open.back()},
                         bytes, tag, file);
    }
    case XML_ERROR_DUPLICATE_ATTRIBUTE:
        return at(t::Xml_Duplicate_Attribute, {Name_At(bytes, offset)});
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
        if (here.starts_with("<?xml"))
            return at(t::Xml_Second_Declaration);
        if (here.starts_with("<") && here.size() > 1 && Is_Name_Byte(here[1]) && here[1] != '?' &&
            here[1] != '!')
            return at(t::Xml_Second_Root, {Name_At(bytes, offset + 1), reading.root});
        return at(t::Xml_Text_After_Root, {reading.root});
    case XML_ERROR_UNDEFINED_ENTITY: {
        // In an attribute value expat stops at the start of the tag: the reference is found
        // from there.
        const size_t reference = Unknown_Reference_From(bytes, offset);
        return Xml_Error(t::Xml_Undefined_Entity, {Name_At(bytes, reference + 1)}, bytes, reference,
                         file);
    }
    case XML_ERROR_BAD_CHAR_REF: {
        const size_t end = here.find(';');
        return at(t::Xml_Forbidden_Character_Reference,
                  {std::string(here.substr(0, end == std::string_view::npos ? 1 : end + 1))});
    }
    case XML_ERROR_MISPLACED_XML_PI:
        return at(t::Xml_Second_Declaration);
    case XML_ERROR_UNCLOSED_CDATA_SECTION: {
        // expat stops at the end of the file; the place is where the section starts.
        const size_t section = bytes.rfind("<![CDATA[", offset);
        return Xml_Error(t::Xml_Unclosed_Cdata, {}, bytes,
                         section == std::string_view::npos ? offset : section, file);
    }
    case XML_ERROR_ABORTED:
        if (reading.document_type) {
            const size_t declaration = bytes.rfind("<!DOCTYPE", offset);
            return Xml_Error(t::Xml_Document_Type, {}, bytes,
                             declaration == std::string_view::npos ? offset : declaration, file);
        }
        break;
    default:
        break;
    }
    return at(t::Xml_Reader_Stops, {XML_ErrorString(code)});
}

// UTF-16 units as UTF-8, refusing what has no character: an unpaired surrogate or a lone last
// byte, which the conversion would turn into U+FFFD without a word.
Result<std::string> Strict_Utf16_To_Utf8(std::string_view bytes, bool big_endian,
                                         const std::filesystem::path& file) {
    const std::u16string units =
        Utf16_Bytes_To_Units(bytes.substr(0, bytes.size() & ~size_t{1}), big_endian);
    std::string converted = Utf16_To_Utf8(units);
    size_t bad = units.size();
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            bad = i;
            break;
        }
    }
    if (bad == units.size() && bytes.size() % 2 == 0)
        return converted;
    const std::string before = Utf16_To_Utf8(std::u16string_view(units).substr(0, bad));
    return Xml_Error(core_text::Xml_Broken_Utf16, {}, before, before.size(), file);
}

} // namespace

// Every well-formedness constraint of XML 1.0, checked by expat before pugixml builds the tree:
// pugixml is fast but takes many malformed files as they come (a duplicate attribute, an
// unknown entity, text after the root), and a file that one reader takes and another refuses
// must not reach the device.
Status Check_Well_Formed(std::string_view bytes, const std::filesystem::path& file) {
    Reading reading;
    // The bytes are UTF-8 by now (a UTF-16 file was converted), whatever a declaration says.
    reading.parser = XML_ParserCreate("UTF-8");
    if (reading.parser == nullptr)
        return Error{core_text::Xml_Reader_Stops, {"out of memory"}, file};
    XML_SetUserData(reading.parser, &reading);
    XML_SetElementHandler(reading.parser, On_Start, On_End);
    XML_SetStartDoctypeDeclHandler(reading.parser, On_Document_Type);

    constexpr size_t Piece = INT_MAX / 2;
    XML_Status status = XML_STATUS_OK;
    size_t done = 0;
    do {
        const size_t length = std::min(Piece, bytes.size() - done);
        const bool last = done + length == bytes.size();
        status = XML_Parse(reading.parser, bytes.data() + done, static_cast<int>(length),
                           last ? XML_TRUE : XML_FALSE);
        done += length;
    } while (status == XML_STATUS_OK && done < bytes.size());

    Status checked;
    if (status != XML_STATUS_OK) {
        const XML_Index index = XML_GetCurrentByteIndex(reading.parser);
        checked = Describe_Fault(XML_GetErrorCode(reading.parser), reading, bytes,
                                 index < 0 ? 0 : static_cast<size_t>(index), file);
    }
    XML_ParserFree(reading.parser);
    return checked;
}

Result<Xml_Document> Parse_Xml(std::string_view bytes, const std::filesystem::path& file) {
    std::string converted;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // UTF-16 files are turned into UTF-8 first, so that error places count in the same
        // units as for every other file.
        Result<std::string> utf8 = Strict_Utf16_To_Utf8(bytes.substr(2), false, file);
        if (!utf8)
            return utf8.error();
        converted = std::move(utf8).value();
        bytes = converted;
    } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
               static_cast<unsigned char>(bytes[1]) == 0xFF) {
        Result<std::string> utf8 = Strict_Utf16_To_Utf8(bytes.substr(2), true, file);
        if (!utf8)
            return utf8.error();
        converted = std::move(utf8).value();
        bytes = converted;
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }

    // The quick look settles the program's own files; expat sees whatever it is unsure of.
    if (!Is_Plainly_Well_Formed(bytes))
        if (Status well_formed = Check_Well_Formed(bytes, file); !well_formed)
            return well_formed.error();

    auto document = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result parsed =
        document->load_buffer(bytes.data(), bytes.size(), Parse_Options, pugi::encoding_utf8);
    if (!parsed) // after expat's check only a fault of pugixml itself, but never a crash
        return Xml_Error(core_text::Xml_Reader_Stops, {parsed.description()}, bytes,
                         static_cast<size_t>(std::max<ptrdiff_t>(parsed.offset, 0)), file);
    return document;
}

const Shallow_Tree* Plain_Shallow_Tree(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    thread_local Shallow_Tree scratch;
    return Read_Plain_Shallow_Tree(bytes, scratch) ? &scratch : nullptr;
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
