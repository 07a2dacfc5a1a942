/*
 * Gathers what a commissioning report shows about a configuration folder and renders it as one
 * HTML page. Gather_Report reads the firmware file, the ParGen settings, the three lists, their
 * lint warnings, the data-array picture and the built image, each independently. A part that fails
 * leaves an error text for its section, and the other parts are still filled. Report_Html then
 * writes its sections in a fixed order: facts, image banks, settings, warnings, picture and the
 * three lists, with cell texts escaped by Cell.
 */
#include "report/commissioning_report.h"

#include "common/atomic_file.h"
#include "common/crc32.h"
#include "common/fill_text.h"
#include "common/j1939_bit_rates.h"
#include "common/project_files.h"
#include "common/rule_list.h"
#include "common/utf8_path.h"
#include "common/value_rules.h"
#include "image/image_builder.h"
#include "j1939/frame_list_common.h"
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"
#include "lint/list_lint.h"
#include "opcua/opcua_variables.h"
#include "report/markup_text.h"
#include "report/picture_svg.h"
#include "report/project_lists.h"
#include "report/report_texts.h"
#include "settings/pargen_keys.h"
#include "settings/pargen_settings.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace zr9 {

namespace {

std::string Flag(bool set) {
    return std::string(set ? Flag_Set_Text : Flag_Clear_Text);
}

std::string Address(const std::string& a, const std::string& b, const std::string& c,
                    const std::string& d) {
    return a + "." + b + "." + c + "." + d;
}

// The four keys of an address, as one row: "OPC_UA_Server_IP1..4".
std::string Address_Keys(const char* const (&keys)[4]) {
    // Only keys[0] is read, so the row label is the first key's name followed by "..4".
    return std::string(keys[0]) + "..4";
}

std::vector<std::pair<std::string, std::string>> Settings_Rows(const ParGen_Settings& s) {
    namespace key = pargen_key;
    const int32_t rate = s.J1939_BAUDRATE;
    // The stored rate is an index into J1939_Bit_Rates. A value outside the table is shown as its
    // number, e.g. -1 as "-1".
    const std::string rate_text =
        rate >= 0 && rate < static_cast<int32_t>(J1939_Bit_Rates.size())
            ? std::string(J1939_Bit_Rates[static_cast<size_t>(rate)].label)
            : std::to_string(rate);
    // The settings table shows its rows in this order.
    return {
        {key::Device_Name, s.Eth_Conn_Device_Name},
        {key::DHCP_Cable, Flag(s.Eth_Conn_DHCP_Cable)},
        {key::Enable_DNS, Flag(s.Eth_Conn_Enable_DNS)},
        {Address_Keys(key::Primary_DNS), Address(s.Eth_Conn_Primary_DNS1, s.Eth_Conn_Primary_DNS2,
                                                 s.Eth_Conn_Primary_DNS3, s.Eth_Conn_Primary_DNS4)},
        {Address_Keys(key::Secondary_DNS),
         Address(s.Eth_Conn_Secondary_DNS1, s.Eth_Conn_Secondary_DNS2, s.Eth_Conn_Secondary_DNS3,
                 s.Eth_Conn_Secondary_DNS4)},
        {Address_Keys(key::Server_IP), Address(s.OPC_UA_Server_IP1, s.OPC_UA_Server_IP2,
                                               s.OPC_UA_Server_IP3, s.OPC_UA_Server_IP4)},
        {Address_Keys(key::Server_SM), Address(s.OPC_UA_Server_SM1, s.OPC_UA_Server_SM2,
                                               s.OPC_UA_Server_SM3, s.OPC_UA_Server_SM4)},
        {Address_Keys(key::Server_GAT), Address(s.OPC_UA_Server_GAT1, s.OPC_UA_Server_GAT2,
                                                s.OPC_UA_Server_GAT3, s.OPC_UA_Server_GAT4)},
        {key::Enable_Gateway, Flag(s.OPC_UA_Server_EN_GAT)},
        {key::Server_Port, s.OPC_UA_Server_Port},
        {key::J1939_Baudrate, rate_text},
        {key::J1939_Timeout, s.J1939_TIMEOUT},
        {key::J1939_Peer_To_Peer, Flag(s.J1939_PEER_TO_PEER)},
        {key::J1939_Device_ID, s.J1939_Device_ID},
        {key::NTP_Server_URL, s.NTP_Server_URL},
        {key::NTP_Poll_Time, s.NTP_Poll_Time},
    };
}

// The rows of the list, as its grid shows them, up to where its file ends it.
void Fill_List(const Rule_Table& table, int rows, const Text_Lookup& texts, Report_List& out) {
    const Table_Layout& layout = table.Layout();
    // Titles start at column 1; the number column is replaced by the "#" column that List_Html
    // writes.
    for (size_t column = 1; column < layout.columns.size(); ++column)
        out.titles.push_back(texts.Get_Text(layout.columns[column].title_text));
    // `rows` comes from the caller, so rows after the list's end are left out even if they are
    // filled.
    for (int row = 1; row <= rows; ++row) {
        std::vector<std::string> cells;
        for (int column = 1; column <= table.Columns(); ++column)
            cells.push_back(table.Is_Check_Box(column)
                                ? std::string(Yes_No_Text(table.Checked(row, column)))
                                : table.Text(row, column));
        // Each row keeps its grid number, which appears in the "#" column.
        out.rows.emplace_back(row, std::move(cells));
    }
}

// ---- HTML ----

std::string Cell(std::string_view tag, std::string_view text) {
    // Only the text is escaped; the tag is written as given.
    return "<" + std::string(tag) + ">" + Escape_Markup(text) + "</" + std::string(tag) + ">";
}

std::string Table_Open() {
    // Attributes rather than style sheets: the PDF's renderer takes these.
    return "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n";
}

std::string Fact_Row(std::string_view label, std::string_view value) {
    return "<tr>" + Cell("th", label) + Cell("td", value) + "</tr>\n";
}

std::string List_Html(const std::string& heading, const Report_List& list) {
    std::string html = Cell("h2", heading) + "\n";
    // An unreadable list shows its error in place of the table.
    if (!list.error.empty())
        return html + Cell("p", list.error) + "\n";
    html += Table_Open() + "<tr><th>#</th>";
    for (const std::string& title : list.titles)
        html += Cell("th", title);
    html += "</tr>\n";
    for (const auto& [row, cells] : list.rows) {
        html += "<tr>" + Cell("td", std::to_string(row));
        for (const std::string& cell : cells)
            html += Cell("td", cell);
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

} // namespace

std::string Hex32(uint32_t value) {
    char text[16];
    // Example: 255 gives "0x000000FF"; its 10 characters plus the terminator fit in 16.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

Commissioning_Report Gather_Report(const Report_Facts& facts, const Text_Lookup& texts) {
    Commissioning_Report report;
    report.facts = facts;
    if (report.facts.configuration_name.empty()) {
        // "PROJECTS/Line 1/" names "Line 1" too.
        std::filesystem::path folder = facts.project_dir.lexically_normal();
        // lexically_normal keeps a trailing separator, which leaves an empty filename; the parent
        // path then supplies the last folder name.
        if (!folder.has_filename())
            folder = folder.parent_path();
        report.facts.configuration_name = Utf8_From_Path(folder.filename());
    }
    const Project_Files files = Project_Files::In_Folder(facts.project_dir);

    // With no firmware file there is neither a CRC nor an error, and the report shows Not_Given.
    if (!facts.firmware_file.empty()) {
        const Result<std::string> firmware = Read_Whole_File(facts.firmware_file);
        if (firmware) {
            const std::string& bytes = firmware.value();
            report.firmware_crc =
                Crc32(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        } else {
            report.firmware_error = firmware.error().Describe(&texts);
        }
    }

    const Result<ParGen_Settings> settings = Load_ParGen(files.ParGen_File);
    if (settings)
        report.settings = Settings_Rows(settings.value());
    else
        report.settings_error = settings.error().Describe(&texts);

    const std::unique_ptr<Project_Lists> lists = Load_Project_Lists(files);
    // A null table pointer marks a list that could not be read; its error then comes from the
    // matching *_error member.
    const Lint_Tables tables = lists->Tables();
    const auto fill = [&](const Rule_Table* table, const std::optional<Error>& error, int rows,
                          Report_List& out) {
        if (table)
            Fill_List(*table, rows, texts, out);
        else
            out.error = Fill_Placeholders(texts.Get_Text(report_text::Unreadable_List),
                                          {error->Describe(&texts)});
    };
    // Variables end at the first untyped row, and the frame lists end at Frame_Count over their
    // PGN column.
    fill(tables.variables, lists->variables_error, lists->variables.Rows_In_List(),
         report.variables);
    fill(tables.receive, lists->receive_error,
         Frame_Count(lists->receive.Table(), receive_j1939::column::PGN), report.receive);
    fill(tables.transmit, lists->transmit_error,
         Frame_Count(lists->transmit.Table(), transmit_j1939::column::PGN), report.transmit);
    // Each warning is turned into text together with its list's file name.
    for (const Lint_Warning& warning : Lint_Lists(tables, texts))
        report.warnings.push_back(Describe(warning, List_File_Name(warning.list), texts));
    report.picture = Draw_Data_Arrays(tables, texts);

    // The image is built from the files separately from the lists loaded above, so a build failure
    // appears as its own error text.
    const Result<Config_Image> image = Build_Image(files);
    if (image) {
        // Bank 1 comes first, then bank 2, each with its file name, size and CRC.
        for (const auto& [name, bank] : {std::pair{Bank1_File_Name, &image.value().bank1},
                                         std::pair{Bank2_File_Name, &image.value().bank2}})
            report.banks.push_back({name, bank->size(), Crc32(*bank)});
        report.param_checksum = image.value().checksum;
    } else {
        report.image_error = image.error().Describe(&texts);
    }
    return report;
}

std::string Report_Html(const Commissioning_Report& report, const Text_Lookup& texts,
                        Picture_Form form, int image_width) {
    const auto text = [&](int n) { return texts.Get_Text(n); };
    const std::string not_given = text(report_text::Not_Given);
    const Report_Facts& facts = report.facts;
    const std::string title = text(report_text::Report_Title) + ": " + facts.configuration_name;

    std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n" +
                       Cell("title", title) +
                       "\n<style>body{font-family:'DejaVu Sans',sans-serif;font-size:10pt}"
                       "table{border-collapse:collapse}th{text-align:left;background:#E8E8E8}"
                       "</style>\n</head>\n<body>\n" +
                       Cell("h1", title) + "\n" + Table_Open();
    html += Fact_Row(text(report_text::Configuration_Label), facts.configuration_name);
    html += Fact_Row(text(report_text::Date_Label), facts.date);
    html += Fact_Row(text(report_text::Device_Address_Label),
                     facts.device_address.empty() ? not_given : facts.device_address);
    html += Fact_Row(text(report_text::Firmware_Label),
                     facts.firmware_file.empty() ? not_given : Utf8_From_Path(facts.firmware_file));
    // The CRC row shows the CRC when there is one, otherwise the read error, otherwise Not_Given.
    html += Fact_Row(text(report_text::Firmware_Label) + ", " + text(report_text::Crc_Label),
                     report.firmware_crc             ? Hex32(*report.firmware_crc)
                     : report.firmware_error.empty() ? not_given
                                                     : report.firmware_error);
    html += "</table>\n";

    html += Cell("h2", text(report_text::Image_Heading)) + "\n";
    // A failed build shows its error in place of both the bank table and the parameter checksum.
    if (!report.image_error.empty()) {
        html += Cell("p", report.image_error) + "\n";
    } else {
        html += Table_Open() + "<tr>" + Cell("th", text(report_text::Bank_Column)) +
                Cell("th", text(report_text::Size_Column)) +
                Cell("th", text(report_text::Crc_Label)) + "</tr>\n";
        for (const Report_Bank& bank : report.banks)
            html += "<tr>" + Cell("td", bank.file_name) + Cell("td", std::to_string(bank.size)) +
                    Cell("td", Hex32(bank.crc)) + "</tr>\n";
        html += "</table>\n<p>" + Escape_Markup(text(report_text::Param_Checksum_Label)) + ": " +
                Escape_Markup(report.param_checksum ? Hex32(*report.param_checksum) : not_given) +
                "</p>\n";
    }

    html += Cell("h2", text(report_text::Settings_Heading)) + "\n";
    if (!report.settings_error.empty()) {
        html += Cell("p", report.settings_error) + "\n";
    } else {
        html += Table_Open() + "<tr>" + Cell("th", text(report_text::Setting_Column)) +
                Cell("th", text(report_text::Value_Column)) + "</tr>\n";
        for (const auto& [key, value] : report.settings)
            html += "<tr>" + Cell("td", key) + Cell("td", value) + "</tr>\n";
        html += "</table>\n";
    }

    html += Cell("h2", text(report_text::Warnings_Heading)) + "\n";
    // An empty warning list shows the No_Warnings text rather than an empty list.
    if (report.warnings.empty()) {
        html += Cell("p", text(report_text::No_Warnings)) + "\n";
    } else {
        html += "<ul>\n";
        for (const std::string& warning : report.warnings)
            html += Cell("li", warning) + "\n";
        html += "</ul>\n";
    }

    html += Cell("h2", text(report_text::Picture_Heading)) + "\n<div>\n";
    if (form == Picture_Form::Inline_Svg)
        html += Picture_Svg(report.picture, texts);
    else {
        // The picture keeps its proportions.
        const int width =
            image_width > 0 ? std::min(image_width, report.picture.width) : report.picture.width;
        // A picture of width 0 keeps its height instead of dividing by zero; the scaled height is
        // truncated.
        const int height = report.picture.width > 0
                               ? report.picture.height * width / report.picture.width
                               : report.picture.height;
        html += "<img src=\"" + std::string(Picture_Image_Name) + "\" width=\"" +
                std::to_string(width) + "\" height=\"" + std::to_string(height) + "\">\n";
    }
    html += "</div>\n";

    // The three lists close the page, after the picture.
    html += List_Html(text(report_text::Variables_Heading), report.variables);
    html += List_Html(text(report_text::Receive_Heading), report.receive);
    html += List_Html(text(report_text::Transmit_Heading), report.transmit);
    return html + "</body>\n</html>\n";
}

} // namespace zr9
