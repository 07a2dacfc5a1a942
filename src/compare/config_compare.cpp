/*
 * Compares two configurations, or two images, and turns each difference into one line of text from
 * the text table. Compare_Configurations compares ParGen.xml key by key, then the OPC UA variable
 * list and the receive and transmit frame lists row by row. Compare_Images decodes bank 1 and bank
 * 2 on each side and compares their fields and records. Every comparison writes into one
 * Differences collector, which fills its texts through the given Text_Lookup and hands the lines
 * over through Take. Rows and records are lined up by Align_Rows with matchers passed strictest
 * first; the first read or decode error ends the comparison and is returned instead of the lines.
 */
#include "compare/config_compare.h"

#include "common/atomic_file.h"
#include "common/fill_text.h"
#include "common/rule_list.h"
#include "common/xml_file.h"
#include "compare/compare_texts.h"
#include "compare/row_alignment.h"
#include "image/bank_dump.h"
#include "image/image_builder.h"
#include "j1939/frame_list_common.h"
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"
#include "opcua/opcua_variables.h"
#include "settings/pargen_keys.h"

#include <map>
#include <memory>
#include <span>

namespace zr9 {

namespace fs = std::filesystem;

namespace {

// Sets a value off in a line, so that an empty setting still shows as "" rather than as nothing.
std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Looks up the text by its index and fills its placeholders with `values` in order, e.g. Changed
// with {place, before, after}.
std::string Fill(const Text_Lookup& texts, int text,
                 std::initializer_list<std::string_view> values) {
    return Fill_Placeholders(texts.Get_Text(text), values);
}

// Collects the lines of one comparison.
class Differences {
public:
    // The lookup is held by reference, so it must outlive the collector and every line it fills.
    explicit Differences(const Text_Lookup& texts) : texts_(texts) {}

    const Text_Lookup& texts() const { return texts_; }

    // The caller formats `before` and `after` itself (quoted or not); `file` is kept beside the
    // line so it can be grouped by file.
    void Changed(std::string_view file, std::string_view place, std::string_view before,
                 std::string_view after) {
        Add(file, Difference_Kind::Changed,
            Fill(texts_, compare_text::Changed, {place, before, after}));
    }
    // `text`: Added or Removed for a setting, Inserted or Deleted for a row or record.
    void One_Side(std::string_view file, Difference_Kind kind, int text, std::string_view place,
                  std::string_view value) {
        Add(file, kind, Fill(texts_, text, {place, value}));
    }
    // Adds no line: it only builds a nested place such as "ParGen.xml, <key>" or "<row place>,
    // <column title>".
    std::string Part(std::string_view place, std::string_view part) const {
        return Fill(texts_, compare_text::Place_Part, {place, part});
    }

    // Moves the lines out, so call it once, after the last comparison.
    std::vector<Difference> Take() { return std::move(lines_); }

private:
    void Add(std::string_view file, Difference_Kind kind, std::string text) {
        lines_.push_back({std::string(file), kind, std::move(text)});
    }

    const Text_Lookup& texts_;
    std::vector<Difference> lines_;
};

// ---- ParGen.xml ----------------------------------------------------------------------------

// Every key of the file in the order of settings/pargen_keys.h, the older keys last.
std::vector<const char*> ParGen_Keys() {
    namespace key = pargen_key;
    // The order of the keys is the order of the ParGen.xml lines; each group is an array whose
    // elements are keys in their own right.
    std::vector<const char*> keys = {key::Device_Name, key::DHCP_Cable, key::DHCP_WiFi,
                                     key::Enable_DNS};
    for (const auto* group : {&key::Primary_DNS, &key::Secondary_DNS, &key::Server_IP,
                              &key::Server_SM, &key::Server_GAT})
        keys.insert(keys.end(), std::begin(*group), std::end(*group));
    keys.insert(keys.end(), {key::Enable_Gateway, key::Server_Port, key::J1939_Baudrate,
                             key::J1939_Timeout, key::J1939_Peer_To_Peer, key::J1939_Device_ID,
                             key::NTP_Server_URL, key::NTP_Poll_Time});
    keys.insert(keys.end(), std::begin(key::Legacy_DNS), std::end(key::Legacy_DNS));
    keys.push_back(key::Legacy_Enable_DNS);
    return keys;
}

// The keys the file holds, with their texts as written. A missing file holds none.
Result<std::map<std::string, std::string>> Read_Settings(const fs::path& file) {
    // A missing file yields an empty map, so each key the other side has reads as Added or
    // Removed; an error from `exists` also counts as missing.
    std::map<std::string, std::string> values;
    std::error_code ignored;
    if (!fs::exists(file, ignored))
        return values;
    Result<Xml_Document> document = Load_Xml_File(file);
    if (!document)
        return document.error();
    // As the settings window reads it: the keys under the first top-level node.
    const pugi::xml_node root = First_Top_Level_Node(*document.value());
    // Only the keys of ParGen_Keys are read, so a key the file holds outside that list is never
    // compared.
    for (const char* key : ParGen_Keys())
        if (std::optional<std::string> text = Child_Text(root, key))
            values[key] = *text;
    return values;
}

// Both sides are read before anything is compared, so an error on either side leaves no line. Each
// key gives at most one line: Changed when both sides hold different texts, Added when only
// `after` has it, Removed when only `before` has it, and nothing when both agree or neither has
// it.
Status Compare_Settings(const fs::path& before_file, const fs::path& after_file, Differences& out) {
    Result<std::map<std::string, std::string>> before = Read_Settings(before_file);
    if (!before)
        return before.error();
    Result<std::map<std::string, std::string>> after = Read_Settings(after_file);
    if (!after)
        return after.error();
    for (const char* key : ParGen_Keys()) {
        const auto old_value = before->find(key);
        const auto new_value = after->find(key);
        const bool had = old_value != before->end();
        const bool has = new_value != after->end();
        const std::string place = out.Part(ParGen_File_Name, key);
        if (had && has && old_value->second != new_value->second)
            out.Changed(ParGen_File_Name, place, Quoted(old_value->second),
                        Quoted(new_value->second));
        else if (has && !had)
            out.One_Side(ParGen_File_Name, Difference_Kind::Added, compare_text::Added, place,
                         Quoted(new_value->second));
        else if (had && !has)
            out.One_Side(ParGen_File_Name, Difference_Kind::Removed, compare_text::Removed, place,
                         Quoted(old_value->second));
    }
    return Status();
}

// ---- The lists -----------------------------------------------------------------------------

using Row = std::vector<std::string>; // the cells of columns 1..C

// A check box as "Y" or "N", any other cell as it stands.
Row Row_Cells(const Rule_Table& table, int row) {
    // Column 0 is skipped. A check box compares by its state, e.g. a row with a name and a ticked
    // box gives {"Speed", "Y"}.
    Row cells;
    for (int column = 1; column <= table.Columns(); ++column)
        cells.push_back(table.Is_Check_Box(column) ? (table.Checked(row, column) ? "Y" : "N")
                                                   : table.Text(row, column));
    return cells;
}

struct List_Rows {
    Table_Layout layout;
    std::vector<Row> rows;
};

// The rows of the list as its window reads the file: rows 1 to the end of the list.
Result<List_Rows> Read_List(Rule_List& list, const fs::path& file) {
    // Loading fills the list's own table, which the rows below are then read from; its layout is
    // copied so that it outlives nothing it depends on.
    Result<List_File_Load> loaded = list.Load(file);
    if (!loaded)
        return loaded.error();
    List_Rows rows{list.Table().Layout(), {}};
    for (int row = 1; row <= list.Rows_In_List(); ++row)
        rows.rows.push_back(Row_Cells(list.Table(), row));
    return rows;
}

// Turns the alignment of two row lists into lines. `file_` names the list, and `layout_` gives
// each column's title and editor; both must outlive the comparison, as must the collector.
class List_Comparison {
public:
    List_Comparison(const char* file, const Table_Layout& layout, Differences& out)
        : file_(file), layout_(layout), out_(out) {}

    void Compare(const std::vector<Row>& before, const std::vector<Row>& after) {
        // Layout column 0 is not a cell of a Row, hence the minus one.
        const size_t columns = layout_.columns.size() - 1;
        const Row_Match equal = [&](size_t b, size_t a) { return before[b] == after[a]; };
        // The same row changed: at least half of its cells are as they were.
        const Row_Match similar = [&](size_t b, size_t a) {
            size_t same = 0;
            for (size_t c = 0; c < columns; ++c)
                same += before[b][c] == after[a][c] ? 1 : 0;
            return 2 * same >= columns;
        };
        for (const Alignment_Step& step :
             Align_Rows(before.size(), after.size(), {equal, similar})) {
            switch (step.kind) {
            case Alignment_Kind::Same:
                break;
            case Alignment_Kind::Removed:
                out_.One_Side(file_, Difference_Kind::Removed, compare_text::Deleted,
                              Row_Place(step.before), Row_Text(before[step.before]));
                break;
            case Alignment_Kind::Added:
                out_.One_Side(file_, Difference_Kind::Added, compare_text::Inserted,
                              Row_Place(step.after), Row_Text(after[step.after]));
                break;
            case Alignment_Kind::Changed: {
                // Indices count from 0 and texts from 1. A row that moved from index 2 to index 4
                // gets the moved place with the values 5 after and 3 before.
                const std::string place = step.before == step.after
                                              ? Row_Place(step.after)
                                              : Fill(out_.texts(), compare_text::Place_Row_Moved,
                                                     {file_, std::to_string(step.after + 1),
                                                      std::to_string(step.before + 1)});
                // Gives one Changed line per differing cell, placed at the row and the column's
                // title, so a row with two edited cells gives two lines.
                for (size_t c = 0; c < columns; ++c)
                    if (before[step.before][c] != after[step.after][c])
                        out_.Changed(file_, out_.Part(place, Title(c)),
                                     Cell_Text(c, before[step.before][c]),
                                     Cell_Text(c, after[step.after][c]));
                break;
            }
            }
        }
    }

private:
    // `c` counts from 0 for column 1.
    std::string Title(size_t c) const {
        // `c + 1` skips layout column 0.
        return out_.texts().Get_Text(layout_.columns[c + 1].title_text);
    }
    bool Is_Check_Box(size_t c) const {
        return layout_.columns[c + 1].editor == Cell_Editor::Check_Box;
    }
    std::string Cell_Text(size_t c, const std::string& cell) const {
        // Check box cells are "Y" or "N" and stay unquoted; every other cell is quoted.
        return Is_Check_Box(c) ? cell : Quoted(cell);
    }
    std::string Row_Place(size_t index) const {
        return Fill(out_.texts(), compare_text::Place_Row, {file_, std::to_string(index + 1)});
    }
    // The cells that hold anything, each with its column's title.
    std::string Row_Text(const Row& row) const {
        // Empty cells are left out, and the rest are joined with ", ", each filled through the
        // Cell text with its title.
        std::string text;
        for (size_t c = 0; c < row.size(); ++c) {
            if (row[c].empty())
                continue;
            text += (text.empty() ? "" : ", ") +
                    Fill(out_.texts(), compare_text::Cell, {Title(c), Cell_Text(c, row[c])});
        }
        return text;
    }

    // Points at a name held by the caller; the names passed in here are file-name constants.
    const char* file_;
    const Table_Layout& layout_;
    Differences& out_;
};

// Each side gets its own list object, so reading `after` cannot overwrite the table of `before`.
// Both lists die on return, after their rows have been copied. The layout of `before` is used for
// both sides, since the two are of one kind.
Status Compare_List(const char* name, std::unique_ptr<Rule_List> before_list,
                    std::unique_ptr<Rule_List> after_list, const fs::path& before_file,
                    const fs::path& after_file, Differences& out) {
    Result<List_Rows> before = Read_List(*before_list, before_file);
    if (!before)
        return before.error();
    Result<List_Rows> after = Read_List(*after_list, after_file);
    if (!after)
        return after.error();
    List_Comparison(name, before->layout, out).Compare(before->rows, after->rows);
    return Status();
}

// ---- Images --------------------------------------------------------------------------------

bool Same_Values(const std::vector<Bank_Field>& before, const std::vector<Bank_Field>& after) {
    // Equal only when the counts match and every field at the same position has the same name and
    // value; `shown` and `labelled` play no part.
    return std::equal(before.begin(), before.end(), after.begin(), after.end(),
                      [](const Bank_Field& b, const Bank_Field& a) {
                          return b.name == a.name && b.value == a.value;
                      });
}

// Fields of the same layout, compared by name; a field only one side has compares with "".
void Compare_Fields(std::string_view file, std::string_view place,
                    const std::vector<Bank_Field>& before, const std::vector<Bank_Field>& after,
                    Differences& out) {
    // Takes the first field of that name; a name the side lacks gives "", so a field present on
    // one side only yields a Changed line against "" rather than an Added or Removed one.
    auto value_of = [](const std::vector<Bank_Field>& fields, const std::string& name) {
        for (const Bank_Field& field : fields)
            if (field.name == name)
                return field.value;
        return std::string();
    };
    // Builds the union of names in order of first appearance: the names of `before`, then the new
    // ones of `after`.
    std::vector<std::string> names;
    for (const auto* fields : {&before, &after})
        for (const Bank_Field& field : *fields)
            if (std::find(names.begin(), names.end(), field.name) == names.end())
                names.push_back(field.name);
    for (const std::string& name : names) {
        const std::string old_value = value_of(before, name);
        const std::string new_value = value_of(after, name);
        // Field values go in unquoted, as the dump shows them.
        if (old_value != new_value)
            out.Changed(file, out.Part(place, name), old_value, new_value);
    }
}

// A record inserted or deleted, as the dump writes it without where its texts lie.
std::string Record_Text(const Bank_Record& record) {
    // Only shown fields are included, e.g. a labelled "Rate" of "100" and an unlabelled "on" give
    // "Rate 100, on".
    std::string text;
    for (const Bank_Field& field : record.fields)
        if (field.shown)
            text += (text.empty() ? "" : ", ") +
                    (field.labelled ? field.name + " " + field.value : field.value);
    return text;
}

void Compare_Records(std::string_view file, const std::vector<Bank_Record>& before,
                     const std::vector<Bank_Record>& after, Differences& out) {
    const Row_Match equal = [&](size_t b, size_t a) {
        return Same_Values(before[b].fields, after[a].fields);
    };
    // A record whose data offset moved because a frame above it came or went is the same frame.
    const Row_Match same_identity = [&](size_t b, size_t a) {
        return before[b].identity == after[a].identity;
    };
    // Records with different field counts are never similar; with 4 fields, 2 equal values count
    // as similar (4 >= 4).
    const Row_Match similar = [&](size_t b, size_t a) {
        const auto& old_fields = before[b].fields;
        const auto& new_fields = after[a].fields;
        if (old_fields.size() != new_fields.size())
            return false;
        size_t same = 0;
        for (size_t i = 0; i < old_fields.size(); ++i)
            same += old_fields[i].value == new_fields[i].value ? 1 : 0;
        return 2 * same >= old_fields.size();
    };
    // Matchers run from exact values, to the same identity, to half the values alike.
    for (const Alignment_Step& step :
         Align_Rows(before.size(), after.size(), {equal, same_identity, similar})) {
        switch (step.kind) {
        case Alignment_Kind::Same:
            break;
        case Alignment_Kind::Removed: {
            const Bank_Record& record = before[step.before];
            out.One_Side(file, Difference_Kind::Removed, compare_text::Deleted,
                         out.Part(file, record.label), Record_Text(record));
            break;
        }
        case Alignment_Kind::Added: {
            const Bank_Record& record = after[step.after];
            out.One_Side(file, Difference_Kind::Added, compare_text::Inserted,
                         out.Part(file, record.label), Record_Text(record));
            break;
        }
        case Alignment_Kind::Changed: {
            const Bank_Record& old_record = before[step.before];
            const Bank_Record& new_record = after[step.after];
            // The place uses the label the record has in `after`; when the label changed, the
            // moved text adds the label from `before`.
            std::string place = out.Part(file, new_record.label);
            if (old_record.label != new_record.label)
                place =
                    Fill(out.texts(), compare_text::Place_Record_Moved, {place, old_record.label});
            Compare_Fields(file, place, old_record.fields, new_record.fields, out);
            break;
        }
        }
    }
}

// A view over the string's bytes, with no copy; the string must live as long as the view is used.
std::span<const uint8_t> Bytes_Of(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// On failure, the error names the file the bank came from, or the bank's file name when the bank
// was built in memory and has no path. This replaces any file the decoder set.
template <typename Decoded>
Result<Decoded> Decode(Result<Decoded> (*decode)(std::span<const uint8_t>),
                       const std::string& bytes, const fs::path& file, const char* name) {
    Result<Decoded> decoded = decode(Bytes_Of(bytes));
    if (decoded)
        return decoded;
    Error error = decoded.error();
    error.file = file.empty() ? fs::path(name) : file;
    return error;
}

} // namespace

Result<std::vector<Difference>> Compare_Configurations(const Project_Files& before,
                                                       const Project_Files& after,
                                                       const Text_Lookup& texts) {
    // The order of the calls is the order of the lines: settings, OPC UA variables, receive
    // frames, transmit frames.
    Differences out(texts);
    if (Status settings = Compare_Settings(before.ParGen_File, after.ParGen_File, out); !settings)
        return settings.error();
    if (Status variables =
            Compare_List(OPC_UA_Server_File_Name, std::make_unique<OPC_UA_Variable_List>(),
                         std::make_unique<OPC_UA_Variable_List>(), before.OPC_UA_Server_File,
                         after.OPC_UA_Server_File, out);
        !variables)
        return variables.error();
    const struct {
        const char* name;
        const Frame_List_Kind& kind;
        const fs::path& before;
        const fs::path& after;
    } frame_lists[] = {
        {J1939_Rec_Frames_File_Name, receive_j1939::List_Kind(), before.J1939_Rec_Frames_File,
         after.J1939_Rec_Frames_File},
        {J1939_Send_Frames_File_Name, transmit_j1939::List_Kind(), before.J1939_Send_Frames_File,
         after.J1939_Send_Frames_File},
    };
    for (const auto& list : frame_lists)
        if (Status frames = Compare_List(list.name, std::make_unique<Frame_List_Editor>(list.kind),
                                         std::make_unique<Frame_List_Editor>(list.kind),
                                         list.before, list.after, out);
            !frames)
            return frames.error();
    return out.Take();
}

// Each file is read whole and classed by Identify_Bank; the first failure returns an error naming
// its file. An empty list gives banks with neither side set.
Result<Image_Banks> Read_Bank_Files(const std::vector<fs::path>& files) {
    Image_Banks banks;
    for (const fs::path& file : files) {
        Result<std::string> bytes = Read_Whole_File(file);
        if (!bytes)
            return bytes.error();
        Result<Bank_Kind> kind = Identify_Bank(Bytes_Of(*bytes));
        if (!kind) {
            Error error = kind.error();
            error.file = file;
            return error;
        }
        // These references pick the slot of the bank just recognised, so the check and the store
        // below serve both banks.
        std::optional<std::string>& bank = *kind == Bank_Kind::Bank1 ? banks.bank1 : banks.bank2;
        fs::path& bank_file = *kind == Bank_Kind::Bank1 ? banks.bank1_file : banks.bank2_file;
        // A second file of the same bank is refused, naming the new file and the earlier one.
        if (bank)
            return Error{"is a second " +
                             std::string(*kind == Bank_Kind::Bank1 ? "bank 1" : "bank 2") +
                             " beside " + bank_file.string() + "; give one file of each bank",
                         file};
        bank = std::move(bytes).value();
        bank_file = file;
    }
    return banks;
}

// The file paths stay empty, so decode errors fall back to the banks' file names.
Result<Image_Banks> Build_Image_Banks(const Project_Files& files) {
    Result<Config_Image> image = Build_Image(files);
    if (!image)
        return image.error();
    Image_Banks banks;
    banks.bank1 = std::string(image->bank1.begin(), image->bank1.end());
    banks.bank2 = std::string(image->bank2.begin(), image->bank2.end());
    return banks;
}

Result<std::vector<Difference>> Compare_Images(const Image_Banks& before, const Image_Banks& after,
                                               const Text_Lookup& texts) {
    Differences out(texts);
    // A bank is compared only when both sides have it; a bank on one side alone gives no line.
    if (before.bank1 && after.bank1) {
        Result<Decoded_Bank1> old_bank =
            Decode(&Decode_Bank1, *before.bank1, before.bank1_file, Bank1_File_Name);
        if (!old_bank)
            return old_bank.error();
        Result<Decoded_Bank1> new_bank =
            Decode(&Decode_Bank1, *after.bank1, after.bank1_file, Bank1_File_Name);
        if (!new_bank)
            return new_bank.error();
        Compare_Fields(Bank1_File_Name, Bank1_File_Name, old_bank->fields, new_bank->fields, out);
    }
    if (before.bank2 && after.bank2) {
        Result<Decoded_Bank2> old_bank =
            Decode(&Decode_Bank2, *before.bank2, before.bank2_file, Bank2_File_Name);
        if (!old_bank)
            return old_bank.error();
        Result<Decoded_Bank2> new_bank =
            Decode(&Decode_Bank2, *after.bank2, after.bank2_file, Bank2_File_Name);
        if (!new_bank)
            return new_bank.error();
        // Bank 2's lines come in this order: receive records, transmit records, the OPC UA header
        // fields, then the variables.
        Compare_Records(Bank2_File_Name, old_bank->receive, new_bank->receive, out);
        Compare_Records(Bank2_File_Name, old_bank->transmit, new_bank->transmit, out);
        Compare_Fields(Bank2_File_Name, Bank2_File_Name, old_bank->opcua, new_bank->opcua, out);
        Compare_Records(Bank2_File_Name, old_bank->variables, new_bank->variables, out);
    }
    return out.Take();
}

// Example: 15 differences with `shown` 12 give the heading with count 15, then 12 lines, then a
// More_Changes line with 3, then a blank line and the question. With `shown` at 0, only the
// heading, the remainder line and the question appear. The two buttons' texts are not used here.
std::string Write_Anyway_Question(const std::vector<Difference>& differences,
                                  std::string_view address, std::string_view when,
                                  const Text_Lookup& texts, size_t shown) {
    std::string question = Fill(texts, compare_text::Changes_Heading,
                                {address, when, std::to_string(differences.size())});
    for (size_t i = 0; i < differences.size() && i < shown; ++i)
        question += "\n" + differences[i].text;
    if (differences.size() > shown)
        question += "\n" + Fill(texts, compare_text::More_Changes,
                                {std::to_string(differences.size() - shown)});
    return question + "\n\n" + texts.Get_Text(compare_text::Write_Question);
}

} // namespace zr9
