// Where the main window, the configuration dialogs and the software options find their texts in
// the text table. Each comment gives the English default.
#pragma once

namespace zr9 {

namespace main_text {
inline constexpr int Begin = 0;                  // "Begin"
inline constexpr int First_Step = 1;             // "Step 1"; steps 2..6 follow
inline constexpr int No_Configuration = 9;       // "None Configuration Opened "
inline constexpr int No_Configuration_Hint = 10; // "Use Step1 to open or create new configuration"
inline constexpr int Opened_Configuration = 11;  // "Opened Configuration of the Converter : "
inline constexpr int Hint_Info = 12;             // "Information"
inline constexpr int Hint_Options = 13;          // "Options"
inline constexpr int Hint_Close = 14;            // "Close Configurator"
inline constexpr int Btn_New = 15;               // "New Configuration"
inline constexpr int Btn_Open = 16;              // "Open Configuration"
inline constexpr int Btn_CreateBin = 17;         // "Update Device UDP"
inline constexpr int Project_Not_Valid = 18;     // "Error! Project not Valid"
inline constexpr int New_Version = 19;           // "New Version Available. Click Here for more..."
inline constexpr int Btn_Prm_Gen = 20;           // "Set Communication"
inline constexpr int Btn_OPC_UA_Server_Access = 21;  // "OPC UA Access"
inline constexpr int Hint_New = 22;                  // "Create a new configuration for the device"
inline constexpr int Hint_Open = 23;                 // "Open an exists configuration"
inline constexpr int Hint_Prm_Gen = 24;              // "Set the main parameters of Protocols"
inline constexpr int Hint_OPC_UA_Server_Access = 25; // "Set the List of OPC UA Variables"
inline constexpr int Hint_CreateBin = 26;    // "Update the actual Firmware and/or Configuration..."
inline constexpr int Btn_CAN_Rec_Frame = 29; // "Receive Frames"
inline constexpr int Btn_CAN_Send_Frame = 30;  // "Send Frames"
inline constexpr int Hint_CAN_Rec_Frame = 31;  // "Set the CAN Receive Frames Rules"
inline constexpr int Hint_CAN_Send_Frame = 32; // "Set the CAN Send Frames Rules"
// Messages of step 6 and of the program's settings file: a lead, where and why, an advice.
inline constexpr int Image_Not_Built = 1345;          // "The configuration image was not built:"
inline constexpr int Image_Not_Built_Advice = 1346;   // "Correct the file named above, then..."
inline constexpr int Banks_Not_Written = 1347;        // "The bank files were not written:"
inline constexpr int Banks_Not_Written_Advice = 1348; // "Nothing was sent to the device. Remove..."
inline constexpr int Settings_Not_Saved = 1349;       // "The program's settings were not saved:"
inline constexpr int Settings_Not_Saved_Advice = 1350; // "Your choices stay in use until the..."
// "en": not shown; the language's ISO 639-1 code, which picks Qt's own translations of the file
// chooser and the other dialogs that Qt draws.
inline constexpr int Language_Code = 1353;
} // namespace main_text

namespace new_conf_text {
inline constexpr int Caption = 100;     // "Create New Configuration"
inline constexpr int Description = 101; // "Create New Configuration"
inline constexpr int Name_Label = 102;  // "Name of the new Configuration"
inline constexpr int Btn_OK = 103;      // "OK"
inline constexpr int Btn_Cancel = 104;  // "Cancel"
// Messages that refuse a new configuration's name.
inline constexpr int Name_Not_Created = 105;   // "Error! Name project is not valid"
inline constexpr int Name_Folder_Exists = 106; // "... not valid because directory already exists"
inline constexpr int Name_Empty = 107;         // "Error! Name Project is not valid"
inline constexpr int Hint_Name = 108;          // "Insert here the name of new configuration"
inline constexpr int Hint_OK = 109;            // "Confirm the Name of new Configuration"
inline constexpr int Hint_Cancel = 110;        // "Cancel the New Configuration"
} // namespace new_conf_text

namespace open_conf_text {
inline constexpr int Caption = 200;     // "Open Configuration"
inline constexpr int Description = 201; // "Open an Existing Configuration"
inline constexpr int List_Label = 202;  // "List of Avaliable Configurations"
inline constexpr int Btn_OK = 203;      // "OK"
inline constexpr int Btn_Cancel = 204;  // "Cancel"
inline constexpr int Hint_List = 205;   // "Select from this list the configuration to open"
inline constexpr int Hint_OK = 206;     // "Open the Selected Configuration"
inline constexpr int Hint_Cancel = 207; // "Cancel open of Configuration"
} // namespace open_conf_text

namespace soft_options_text {
inline constexpr int Caption = 300;             // "Software Options"
inline constexpr int Description = 301;         // "Software Options"
inline constexpr int Tab_Language = 302;        // "Language"
inline constexpr int Tab_Connection = 303;      // "Connection Options"
inline constexpr int Selected_Language = 304;   // "Selected Language : "
inline constexpr int Page = 305;                // "Page "
inline constexpr int Page_Of = 306;             // " / "
inline constexpr int Btn_Prev = 307;            // "Previous"
inline constexpr int Btn_Next = 308;            // "Next"
inline constexpr int Enable_Internet = 309;     // "Enable Internet Connection"
inline constexpr int Check_At_Start = 310;      // "Check Software Update at Start of Program"
inline constexpr int Btn_Check_Update = 311;    // "Check Available Update"
inline constexpr int Btn_OK = 312;              // "OK"
inline constexpr int Btn_Cancel = 313;          // "Cancel"
inline constexpr int New_Version = 314;         // "New Version Available. Click Here for more..."
inline constexpr int No_Update = 315;           // "No Update Available"
inline constexpr int Change_Language = 316;     // "Do you want to change the Language from "
inline constexpr int Change_Language_To = 317;  // " to "
inline constexpr int Change_Language_End = 318; // "?"
inline constexpr int Tab_Soft_Settings = 319;   // "Software Settings"
inline constexpr int Enter_Jump = 320; // "Jump into next field in the tables by pressing the..."
inline constexpr int Double_Click_Auto_Size = 321; // "Enable Auto Size of Table Columns by..."
} // namespace soft_options_text

} // namespace zr9
