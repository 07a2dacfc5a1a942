// The OPC UA variables window: the list of variables the gateway's OPC UA server publishes,
// edited in a grid of 250 rows with a check box per row and per-cell locks on Length.
#pragma once

#include "common/ui/rule_table_window.h"

#include <QString>

namespace zr9 {
class OPC_UA_Variable_List;
}

namespace zr9::ui {

class TFOPC_UA_Server_Access : public Rule_Table_Window {
    Q_OBJECT
public:
    explicit TFOPC_UA_Server_Access(Program_State& state, QWidget* parent = nullptr);

    OPC_UA_Variable_List& List();
    // The editor a cell opens: the type and access lists, the Enable box, text elsewhere.
    Cell_Editor ASGGetEditorType(int column, int row) const;

public slots:
    // A pick in the grid: a type brings its Length and R/W along, an access mode nothing.
    // False when the pick is not in the column's list.
    bool ASGComboChange(int column, int row, const QString& picked);
    void VarSetLength(const QString& type, int row);
    // The check before saving; false after showing its error.
    bool Controllo_dati();

protected:
    std::filesystem::path List_File() const override;
    std::vector<Cell_Warning> Cell_Warnings() const override;
    bool Edit_Cell(int row, int column, std::string text) override;
};

} // namespace zr9::ui
