// The communication settings window: four numbered collapsible panels (Ethernet connection,
// OPC UA server, J1939, NTP) over ParGen.xml of the active configuration.
#pragma once

#include "common/ui/localised.h"
#include "settings/pargen_settings.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace zr9 {
struct Program_State;
}

namespace zr9::ui {

// A section with a header line that collapses and expands it when clicked. The header draws
// its caption and a chevron pointing the way the panel will move, red under the mouse.
class Collapsible_Panel : public QWidget {
    Q_OBJECT
public:
    static constexpr int Header_Height = 24;

    Collapsible_Panel(const char* object_name, QWidget* parent);

    // The fields go here, placed in its coordinates (its top is the header's bottom).
    QWidget* Body() const { return body_; }
    QWidget* Header() const { return header_; }

    QString Caption() const { return caption_; }
    void Set_Caption(const QString& caption);

    // The height while expanded, header included.
    void Set_Expanded_Height(int height);
    int Expanded_Height() const { return expanded_height_; }

    bool Is_Collapsed() const { return collapsed_; }
    void Set_Collapsed(bool collapsed);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Apply_Height();

    QWidget* header_ = nullptr;
    QWidget* body_ = nullptr;
    QString caption_;
    int expanded_height_ = Header_Height;
    bool collapsed_ = false;
};

class TFParGen : public QDialog, public Localised {
    Q_OBJECT
public:
    explicit TFParGen(Program_State& state, QWidget* parent = nullptr);
    void Set_Lang() override;

    // The settings as the fields show them now.
    ParGen_Settings Collect_Settings() const;

    // Where the wheel rule asks for the system's lines per notch; tests answer for it.
    void Set_Wheel_Scroll_Lines(std::function<int()> lines) {
        wheel_scroll_lines_ = std::move(lines);
    }

public slots:
    // Loads ParGen.xml into the fields; runs every time the window is shown.
    void FormShow();
    // Checks the fields, saves them and closes; a failed check or save keeps the window open.
    void Btn_OKClick();
    void Btn_CancelClick();
    // Applies the panel heights and the enabling rules of the check boxes.
    void Move_GroupBoxs();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Text_Binding {
        QLineEdit* field;
        std::string ParGen_Settings::*member;
    };
    struct Flag_Binding {
        QCheckBox* box;
        bool ParGen_Settings::*member;
    };
    struct Localised_Text {
        QWidget* widget;
        int text; // caption or label text, -1 for none
        int hint; // -1 for none
    };

    void FormCreate();
    void Order_TAB_Panels();
    void Build_Ethernet_Connection();
    void Build_OPC_UA_Server();
    void Build_J1939();
    void Build_NTP();
    void Show_Settings(const ParGen_Settings& settings);
    bool Take_Dot(QLineEdit* field);
    void Scroll_Wheel(int delta);

    QLineEdit* Add_Field(Collapsible_Panel* panel, int row, const char* name, int label_text,
                         int hint, std::string ParGen_Settings::*member);
    void Add_Byte_Row(Collapsible_Panel* panel, int row, const char* name, int label_text,
                      int first_hint, std::string ParGen_Settings::*const (&members)[4],
                      QLineEdit* (&fields)[4]);
    QCheckBox* Add_Check_Box(Collapsible_Panel* panel, int row, int width, const char* name,
                             int text, int hint, bool ParGen_Settings::*member);
    QLabel* Add_Label(Collapsible_Panel* panel, int row, const char* name);

    Program_State& state_;

    QLabel* L_SW_Desc = nullptr;
    QScrollArea* Panel_Group = nullptr;
    Collapsible_Panel* CP_Ethernet_Connection = nullptr;
    Collapsible_Panel* CP_OPC_UA_Server = nullptr;
    Collapsible_Panel* CP_J1939 = nullptr;
    Collapsible_Panel* CP_NTP = nullptr;

    QCheckBox* CB_EthConn_En_DHCP_Cable = nullptr;
    QCheckBox* CB_EthConn_En_DHCP_WiFi = nullptr;
    QLineEdit* E_EthConn_Pri_DNS_IP[4] = {};
    QLineEdit* E_EthConn_Sec_DNS_IP[4] = {};
    QLineEdit* E_OPC_UA_Server_IP[4] = {};
    QLineEdit* E_OPC_UA_Server_SM[4] = {};
    QLineEdit* E_OPC_UA_Server_GAT[4] = {};
    QCheckBox* CB_OPC_UA_Server_En_GAT = nullptr;
    QComboBox* CB_J1939_Baudrate = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    std::vector<Text_Binding> text_bindings_;
    std::vector<Flag_Binding> flag_bindings_;
    std::vector<Localised_Text> localised_;
    std::vector<QLineEdit*> dot_fields_;
    std::function<int()> wheel_scroll_lines_;
};

} // namespace zr9::ui
