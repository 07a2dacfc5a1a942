#include "common/csv_list.h"

#include "common/rule_list.h"
#include "common/rule_table_texts.h"
#include "common/text_encoding.h"
#include "common/value_rules.h"

#include <algorithm>
#include <array>
#include <csv.h>
#include <initializer_list>
#include <utility>

namespace zr9 {

namespace {

namespace text = rule_table_text;

// Each "%d" or "%s" of a translated text takes the next value; a translation that drops one
// simply shows fewer values.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string filled;
    auto next = values.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (next != values.end() && pattern[i] == '%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == 'd' || pattern[i + 1] == 's')) {
            filled += *next++;
            ++i;
        } else {
            filled += pattern[i];
        }
    }
    return filled;
}

std::string Number(int value) {
    return std::to_string(value);
}

constexpr std::string_view Utf8_Mark = "\xEF\xBB\xBF";

// The text in UTF-8 without its byte-order mark. Spreadsheets save "Unicode text" in UTF-16.
std::string Utf8_Of(std::string_view bytes) {
    if (bytes.starts_with(Utf8_Mark))
        return std::string(bytes.substr(Utf8_Mark.size()));
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16_To_Utf8(Utf16_Bytes_To_Units(bytes.substr(2), false));
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16_To_Utf8(Utf16_Bytes_To_Units(bytes.substr(2), true));
    return std::string(bytes);
}

// The lines of a text, each with its end: LF, CR LF or a CR alone.
std::vector<std::string_view> Lines_Of(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool ends =
            text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        if (ends) {
            lines.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// The separator of the header line: the one of the three that it holds most often outside
// quotes; a comma when it holds none (a single column).
Csv_Separator Header_Separator(std::string_view text) {
    constexpr std::array<Csv_Separator, 3> Candidates = {
        Csv_Separator::Comma, Csv_Separator::Semicolon, Csv_Separator::Tab};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\r' || c == '\n'))
            break;
        else if (!quoted)
            for (size_t i = 0; i < Candidates.size(); ++i)
                counts[i] += c == static_cast<char>(Candidates[i]);
    }
    size_t most = 0;
    for (size_t i = 1; i < counts.size(); ++i)
        if (counts[i] > counts[most])
            most = i;
    return Candidates[most];
}

// What libcsv hands over while it parses, and the line each record starts on.
struct Csv_Collector {
    std::vector<Csv_Record> records;
    std::vector<std::string> fields;
    int start_line = 0;
    bool record_ended = false;
};

void Field_Read(void* data, size_t size, void* collector) {
    auto* into = static_cast<Csv_Collector*>(collector);
    into->fields.emplace_back(data ? static_cast<const char*>(data) : "", data ? size : 0);
}

void Record_Read(int, void* collector) {
    auto* into = static_cast<Csv_Collector*>(collector);
    const bool empty = std::all_of(into->fields.begin(), into->fields.end(),
                                   [](const std::string& field) { return field.empty(); });
    if (!empty)
        into->records.push_back({into->start_line, std::move(into->fields)});
    into->fields.clear();
    into->record_ended = true;
}

// Blanks belong to the field: libcsv would trim them from fields without quotes (and take a
// tab for one).
int No_Blanks(unsigned char) {
    return 0;
}

class Csv_Parser {
public:
    explicit Csv_Parser(Csv_Separator separator) {
        csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI);
        csv_set_delim(&parser_, static_cast<unsigned char>(separator));
        csv_set_space_func(&parser_, No_Blanks);
    }
    ~Csv_Parser() { csv_free(&parser_); }
    Csv_Parser(const Csv_Parser&) = delete;
    Csv_Parser& operator=(const Csv_Parser&) = delete;

    bool Parse(std::string_view bytes, Csv_Collector& into) {
        return csv_parse(&parser_, bytes.data(), bytes.size(), Field_Read, Record_Read, &into) ==
               bytes.size();
    }
    bool Finish(Csv_Collector& into) {
        return csv_fini(&parser_, Field_Read, Record_Read, &into) == 0;
    }

private:
    csv_parser parser_{};
};

bool Needs_Quotes(std::string_view field, Csv_Separator separator) {
    const char specials[] = {static_cast<char>(separator), '"', '\r', '\n', '\0'};
    if (field.find_first_of(specials) != std::string_view::npos)
        return true;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !field.empty() && (blank(field.front()) || blank(field.back()));
}

void Append_Field(std::string& out, std::string_view field, Csv_Separator separator) {
    if (!Needs_Quotes(field, separator)) {
        out += field;
        return;
    }
    const size_t size = csv_write2(nullptr, 0, field.data(), field.size(), '"');
    const size_t start = out.size();
    out.resize(start + size);
    csv_write2(out.data() + start, size, field.data(), field.size(), '"');
}

// Titles match without the blanks at either end and whatever the case of ASCII letters.
bool Same_Title(std::string_view a, std::string_view b) {
    a = Trim_Blanks(a);
    b = Trim_Blanks(b);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return !a.empty() && a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

// The column a header field names, by its title in the language in use, its English title or
// its file attribute, in that order; 0 for the row numbers; none for an unknown title.
std::optional<int> Column_Named(std::string_view title, const Table_Layout& layout,
                                const Text_Lookup& texts) {
    const int columns = static_cast<int>(layout.columns.size());
    const std::array<std::string_view (*)(const Column_Layout&, const Text_Lookup&), 3> names = {
        [](const Column_Layout& c, const Text_Lookup& t) {
            return std::string_view(t.Get_Text(c.title_text));
        },
        [](const Column_Layout& c, const Text_Lookup& t) { return t.English_Text(c.title_text); },
        [](const Column_Layout& c, const Text_Lookup&) { return std::string_view(c.attribute); },
    };
    for (auto name : names)
        for (int column = 0; column < columns; ++column)
            if (Same_Title(name(layout.columns[static_cast<size_t>(column)], texts), title))
                return column;
    return std::nullopt;
}

std::string Joined(const std::vector<std::string>& names, std::string_view between) {
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty())
            joined += between;
        joined += name;
    }
    return joined;
}

// A check box as the lists store it: "Y", "N", or empty for a box never set.
std::optional<std::string_view> Tick_Text(std::string_view value) {
    if (Trim_Blanks(value).empty())
        return std::string_view();
    if (const std::optional<bool> ticked = Read_Check_Value(value))
        return Yes_No_Text(*ticked);
    return std::nullopt;
}

// Which list column each field of a header fills: 0 for the row numbers, which the list makes
// itself, and for untitled fields that hold nothing (spreadsheets leave such columns at the
// right). Titles that name no column, or a column twice, are refused.
struct Header_Columns {
    std::vector<int> column_of; // by field
    std::vector<bool> named;    // by column
    std::vector<Csv_Refusal> refused;
};

Header_Columns Match_Header(const Csv_Record& header, const std::vector<Csv_Record>& records,
                            const Table_Layout& layout, const std::vector<std::string>& titles,
                            const Text_Lookup& texts) {
    Header_Columns found{std::vector<int>(header.fields.size(), 0),
                         std::vector<bool>(layout.columns.size(), false),
                         {}};
    auto refuse = [&](int text, std::string_view value) {
        found.refused.push_back(
            {header.line, 0, Fill(texts.Get_Text(text), {value, Joined(titles, ", ")})});
    };
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const std::string& title = header.fields[i];
        if (Trim_Blanks(title).empty()) {
            const bool holds_values =
                std::any_of(records.begin(), records.end(), [&](const Csv_Record& record) {
                    return i < record.fields.size() && !Trim_Blanks(record.fields[i]).empty();
                });
            if (holds_values)
                refuse(text::Csv_Unknown_Column, "");
            continue;
        }
        const std::optional<int> column = Column_Named(title, layout, texts);
        if (!column) {
            refuse(text::Csv_Unknown_Column, title);
        } else if (*column > 0 && found.named[static_cast<size_t>(*column)]) {
            refuse(text::Csv_Repeated_Column, titles[static_cast<size_t>(*column - 1)]);
        } else if (*column > 0) {
            found.named[static_cast<size_t>(*column)] = true;
            found.column_of[i] = *column;
        }
    }
    return found;
}

// A field as the list's reading rules take it: a check box as "Y", "N" or empty, any other
// cell as it stands.
struct Csv_Field {
    std::string text;
    int refused_text = 0; // the message that refuses it; 0 when it fits its column
};

Csv_Field Read_Cell(const Column_Layout& column, std::string field) {
    if (column.editor == Cell_Editor::Check_Box) {
        if (std::optional<std::string_view> tick = Tick_Text(field))
            return {std::string(*tick)};
        return {std::move(field), text::Csv_Bad_Tick};
    }
    // A pick in any case is the item it names, as a paste into the grid takes it.
    if (column.editor == Cell_Editor::Pick_List && !field.empty()) {
        if (std::optional<std::string> pick = Find_Pick(column.picks, field))
            return {std::move(*pick)};
        return {std::move(field), text::Csv_Bad_Pick};
    }
    return {std::move(field)};
}

// A CSV record as the attributes of a row element.
class Csv_Row_Values final : public Row_Values {
public:
    void Add(std::string_view attribute, std::string value) {
        values_.emplace_back(attribute, std::move(value));
    }
    std::optional<std::string_view> Value(std::string_view attribute) const override {
        for (const auto& [name, value] : values_)
            if (name == attribute)
                return std::string_view(value);
        return std::nullopt;
    }

private:
    std::vector<std::pair<std::string_view, std::string>> values_;
};

} // namespace

std::string Describe(const Csv_Refusal& refusal, const Text_Lookup& texts) {
    if (refusal.line <= 0)
        return refusal.reason;
    return Fill(texts.Get_Text(text::Csv_Line), {Number(refusal.line)}) + refusal.reason;
}

Csv_Text Read_Csv(std::string_view bytes, const Text_Lookup& texts) {
    Csv_Text read;
    const std::string utf8 = Utf8_Of(bytes);
    const std::vector<std::string_view> lines = Lines_Of(utf8);
    for (size_t i = 0; i < lines.size(); ++i)
        if (!Is_Valid_Utf8(lines[i])) {
            read.refused = {static_cast<int>(i) + 1, 0, texts.Get_Text(text::Csv_Not_Utf8)};
            return read;
        }

    read.separator = Header_Separator(utf8);
    Csv_Parser parser(read.separator);
    Csv_Collector collector;
    bool in_record = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        if (!in_record && lines[i].find_first_not_of("\r\n") != std::string_view::npos) {
            collector.start_line = line;
            in_record = true;
        }
        collector.record_ended = false;
        if (!parser.Parse(lines[i], collector)) {
            read.refused = {line, 0, texts.Get_Text(text::Csv_Misplaced_Quote)};
            return read;
        }
        if (collector.record_ended)
            in_record = false;
    }
    if (!parser.Finish(collector)) {
        read.refused = {collector.start_line, 0, texts.Get_Text(text::Csv_Open_Quote)};
        return read;
    }
    read.records = std::move(collector.records);
    return read;
}

std::string Write_Csv(const std::vector<std::vector<std::string>>& records,
                      Csv_Separator separator) {
    std::string out(Utf8_Mark);
    for (const std::vector<std::string>& record : records) {
        for (size_t i = 0; i < record.size(); ++i) {
            if (i > 0)
                out += static_cast<char>(separator);
            Append_Field(out, record[i], separator);
        }
        out += "\r\n";
    }
    return out;
}

std::vector<std::string> Csv_Header(const Table_Layout& layout, const Text_Lookup& texts) {
    std::vector<std::string> titles;
    for (size_t column = 1; column < layout.columns.size(); ++column) {
        const int title = layout.columns[column].title_text;
        const std::string& translated = texts.Get_Text(title);
        titles.emplace_back(Trim_Blanks(translated).empty() ? texts.English_Text(title)
                                                            : std::string_view(translated));
    }
    return titles;
}

std::string Rule_List::Export_Csv(const Text_Lookup& texts, Csv_Separator separator) const {
    const bool box_states = table_.Layout().kind == Grid_Kind::Check_Box_Grid;
    std::vector<std::vector<std::string>> records{Csv_Header(table_.Layout(), texts)};
    for (int row = 1; row <= Rows_In_List(); ++row) {
        std::vector<std::string> fields;
        for (int column = 1; column <= table_.Columns(); ++column)
            fields.push_back(box_states && table_.Is_Check_Box(column)
                                 ? std::string(Yes_No_Text(table_.Checked(row, column)))
                                 : table_.Text(row, column));
        records.push_back(std::move(fields));
    }
    return Write_Csv(records, separator);
}

Csv_Import Rule_List::Import_Csv(std::string_view csv, const Text_Lookup& texts) {
    Csv_Import imported;
    Csv_Text read = Read_Csv(csv, texts);
    imported.separator = read.separator;
    if (read.refused) {
        imported.refused.push_back(*read.refused);
        return imported;
    }
    const Table_Layout& layout = table_.Layout();
    const std::vector<std::string> titles = Csv_Header(layout, texts);
    auto title_of = [&](int column) { return titles[static_cast<size_t>(column - 1)]; };
    if (read.records.empty()) {
        imported.refused.push_back(
            {0, 0, Fill(texts.Get_Text(text::Csv_No_Header), {Joined(titles, ", ")})});
        return imported;
    }

    const Csv_Record& header = read.records.front();
    const std::vector<Csv_Record> records(read.records.begin() + 1, read.records.end());
    auto refuse = [&](int line, int row, std::string reason) {
        imported.refused.push_back({line, row, std::move(reason)});
    };
    const Header_Columns columns = Match_Header(header, records, layout, titles, texts);
    imported.refused = columns.refused;
    if (imported.refused.empty() && !columns.named[static_cast<size_t>(end_.key_column)])
        refuse(header.line, 0,
               Fill(texts.Get_Text(text::Csv_Missing_Key), {title_of(end_.key_column)}));
    if (!imported.refused.empty())
        return imported;

    // The rows, into a table of their own, so that a refusal leaves the list as it was.
    Rule_Table rows(layout);
    rows.Clear_All(ticked_);
    std::vector<int> line_of_row(1, 0);  // by row, 1..
    std::vector<bool> shifted(1, false); // by row: its fields do not fit the header
    for (size_t index = 0; index < records.size(); ++index) {
        const Csv_Record& record = records[index];
        const int row = static_cast<int>(index) + 1;
        if (row > rows.Rows()) {
            refuse(
                record.line, row,
                Fill(texts.Get_Text(text::Csv_Too_Many_Rows), {Number(row), Number(rows.Rows())}));
            continue;
        }
        line_of_row.push_back(record.line);
        Csv_Row_Values values;
        const bool too_many = record.fields.size() > header.fields.size();
        if (too_many)
            refuse(record.line, row,
                   Fill(texts.Get_Text(text::Csv_Too_Many_Fields),
                        {Number(row), Number(static_cast<int>(record.fields.size())),
                         Number(static_cast<int>(header.fields.size()))}));
        for (size_t i = 0; i < header.fields.size(); ++i) {
            const int column = columns.column_of[i];
            if (column == 0)
                continue;
            const Column_Layout& described = layout.columns[static_cast<size_t>(column)];
            Csv_Field cell =
                Read_Cell(described, i < record.fields.size() ? record.fields[i] : std::string());
            if (cell.refused_text != 0 && !too_many)
                refuse(record.line, row,
                       Fill(texts.Get_Text(cell.refused_text),
                            {Number(row), title_of(column), cell.text,
                             Joined(described.picks, ", ")}));
            values.Add(described.attribute, std::move(cell.text));
        }
        Read_Row(values, rows, row);
        if (Ends_List(rows, end_, row) && !too_many)
            refuse(record.line, row,
                   Fill(texts.Get_Text(text::Csv_Empty_Key),
                        {Number(row), title_of(end_.key_column)}));
        shifted.push_back(too_many);
    }

    // The check before saving. A row whose fields do not fit the header would fail it for
    // values that stand in the wrong columns, so only the misfit is told. The frame lists' checks
    // stop where the list ends, as in their windows: the rows after one without its key are
    // checked once that row is mended.
    for (const Row_Problem& problem : Check_Each_Row(rows, texts)) {
        const auto row = static_cast<size_t>(problem.row);
        if (row >= 1 && row < shifted.size() && !shifted[row])
            refuse(line_of_row[row], problem.row, problem.message);
    }
    std::stable_sort(imported.refused.begin(), imported.refused.end(),
                     [](const Csv_Refusal& a, const Csv_Refusal& b) { return a.line < b.line; });
    if (!imported.refused.empty())
        return imported;

    table_ = std::move(rows);
    imported.rows = static_cast<int>(line_of_row.size()) - 1;
    return imported;
}

} // namespace zr9
