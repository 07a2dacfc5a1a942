// The project files and the settings file are small XML documents: no declaration, the root
// element first, a comment after it, no indentation, UTF-8. This is how they are read and
// written; a file that is not well-formed XML 1.0 is an error naming the file, the line, the
// column and what is wrong there.
#pragma once

#include "common/result.h"
#include "common/row_values.h"
#include "common/xml_quick_check.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace zr9 {

using Xml_Document = std::unique_ptr<pugi::xml_document>;

// Loads a whole XML file. A byte-order mark (UTF-8, UTF-16 LE or BE) selects the encoding,
// else UTF-8. Comments are kept as nodes, because "the first top-level node" may be one; the
// XML declaration is not a node. Whitespace between elements is dropped; an element that
// holds nothing but blanks keeps them.
Result<Xml_Document> Load_Xml_File(const std::filesystem::path& file);

// The same from bytes already read; `file` only names the source in errors.
Result<Xml_Document> Parse_Xml(std::string_view bytes, const std::filesystem::path& file);

// A list file's bytes as read from disk (a UTF-8 byte-order mark skipped) as the quick look
// keeps them, in the one pass that also checks them, when the document is plain
// (Read_Plain_Shallow_Tree); none for anything else, which Parse_Xml reads whole. The tree
// points into `bytes` and is this thread's one scratch tree, valid until the next call.
const Shallow_Tree* Plain_Shallow_Tree(std::string_view bytes);

// Expat's check of every well-formedness constraint of XML 1.0 on UTF-8 bytes, naming what is
// wrong and where. Parse_Xml runs it on every document the quick look (xml_quick_check.h) is
// not sure of.
Status Check_Well_Formed(std::string_view bytes, const std::filesystem::path& file);

// The document's first top-level node, whatever its kind (an element or a comment).
pugi::xml_node First_Top_Level_Node(const pugi::xml_document& document);

// The text of the first child element of `parent` named `name`; none when there is no such
// child or when it holds elements instead of plain text.
std::optional<std::string> Child_Text(pugi::xml_node parent, const char* name);

// The attributes of a row element, for a list's reading rules.
class Xml_Row_Values final : public Row_Values {
public:
    explicit Xml_Row_Values(pugi::xml_node element) : element_(element) {}
    std::optional<std::string_view> Value(std::string_view attribute) const override;

private:
    pugi::xml_node element_;
};

// Writes the document as the project files are written: no declaration, no indentation, UTF-8,
// atomically.
Status Save_Xml_File(const std::filesystem::path& file, const pugi::xml_document& document);

// The comment written after the root element of every project file; nothing reads it.
inline constexpr const char* Sw_Version_Comment = "SW_VERSION = 1.000";

} // namespace zr9
