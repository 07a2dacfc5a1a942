/*
 * Loads a project's variable, receive and transmit lists into one Project_Lists, keeping each
 * list's load error beside it instead of stopping. It hands the lint only the lists that loaded.
 */
#include "report/project_lists.h"

#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"

namespace zr9 {

Project_Lists::Project_Lists()
    : receive(receive_j1939::List_Kind()), transmit(transmit_j1939::List_Kind()) {}

Lint_Tables Project_Lists::Tables() const {
    Lint_Tables tables;
    if (!variables_error)
        tables.variables = &variables.Table();
    if (!receive_error)
        tables.receive = &receive.Table();
    if (!transmit_error)
        tables.transmit = &transmit.Table();
    return tables;
}

std::unique_ptr<Project_Lists> Load_Project_Lists(const Project_Files& files) {
    auto lists = std::make_unique<Project_Lists>();
    const auto load = [](Rule_List& list, const std::filesystem::path& file,
                         std::optional<Error>& error) {
        Result<List_File_Load> loaded = list.Load(file);
        if (!loaded)
            error = loaded.error();
    };
    // Each list is tried even when an earlier one failed. A failed load leaves its error set, and
    // Tables() then leaves that table unset.
    load(lists->variables, files.OPC_UA_Server_File, lists->variables_error);
    load(lists->receive, files.J1939_Rec_Frames_File, lists->receive_error);
    load(lists->transmit, files.J1939_Send_Frames_File, lists->transmit_error);
    return lists;
}

} // namespace zr9
