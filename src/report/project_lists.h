// The three lists of a configuration folder, read as their windows read them, so that rows are
// numbered as the grids show them.
#pragma once

#include "common/project_files.h"
#include "common/result.h"
#include "j1939/frame_list_common.h"
#include "lint/list_lint.h"
#include "opcua/opcua_variables.h"

#include <memory>
#include <optional>

namespace zr9 {

struct Project_Lists {
    Project_Lists();
    OPC_UA_Variable_List variables;
    Frame_List_Editor receive;
    Frame_List_Editor transmit;
    // Why a list could not be read; a missing file is an empty list.
    std::optional<Error> variables_error;
    std::optional<Error> receive_error;
    std::optional<Error> transmit_error;

    // The lists that could be read.
    Lint_Tables Tables() const;
};

std::unique_ptr<Project_Lists> Load_Project_Lists(const Project_Files& files);

} // namespace zr9
