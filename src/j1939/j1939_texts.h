// The texts of the J1939 receive and transmit frames windows, by their index in the text
// table. The English default of each is in text/default_texts.cpp.
#pragma once

namespace zr9 {

namespace receive_text {
inline constexpr int Caption = 3300;       // "Receive J1939 Frames"
inline constexpr int Description = 3301;   // "Receive J1939 Frames"
inline constexpr int Btn_OK = 3302;        // "OK"
inline constexpr int Btn_Cancel = 3303;    // "Cancel"
inline constexpr int Btn_DelRow = 3304;    // "Delete Row"
inline constexpr int Btn_InsRow = 3305;    // "Insert Row"
inline constexpr int Btn_CopyRow = 3306;   // "Copy Row"
inline constexpr int Btn_PasteRow = 3307;  // "Paste Row"
inline constexpr int Hint_OK = 3308;       // "Confirm and save the J1939 Receive Frames List"
inline constexpr int Hint_Cancel = 3309;   // "Exit without save the 1939 Receive Frames List"
inline constexpr int Hint_DelRow = 3310;   // "Delete the Selected Row in the table"
inline constexpr int Hint_InsRow = 3311;   // "Insert a Row in the Table"
inline constexpr int Hint_CopyRow = 3312;  // "Copy all Fields of the Selected Row"
inline constexpr int Hint_PasteRow = 3313; // "Paste the Copied Fields in the Selected Row"

// Column titles and the hints of the title cells.
inline constexpr int Title_N = 3314;          // "N"
inline constexpr int Title_DP = 3315;         // "Data Page"
inline constexpr int Title_PGN = 3316;        // "PGN"
inline constexpr int Title_SA = 3317;         // "Source Address"
inline constexpr int Title_TP = 3318;         // "Transport Protocol"
inline constexpr int Title_TP_Start = 3319;   // "Start Byte"
inline constexpr int Title_TP_NByte = 3320;   // "N Byte"
inline constexpr int Title_Delete = 3321;     // "Cancel Data"
inline constexpr int Title_OnRequest = 3322;  // "On Request"
inline constexpr int Title_OnReq_Time = 3323; // "Time(ms)"
inline constexpr int Title_Mnemonic = 3324;   // "Mnemonic"
inline constexpr int Hint_DP = 3325;          // "Select the Data Page of J1939 Frame, 0 or 1"
inline constexpr int Hint_PGN = 3326;         // "Insert the PGN of J1939 Frame"
inline constexpr int Hint_SA = 3327;          // "Insert the Source Address of J1939 Frame"
inline constexpr int Hint_TP = 3328;          // "Enable or Disable the Transport Protocol ..."
inline constexpr int Hint_TP_Start = 3329;    // "Insert the First byte of J1939 Frame to ..."
inline constexpr int Hint_TP_NByte = 3330;    // "Insert the Number of bytes of J1939 Frame ..."
inline constexpr int Hint_Delete = 3331;      // "Enable or Disable the Possibility to Cancel ..."
inline constexpr int Hint_OnRequest = 3332;   // "Enable or Disable the Possibility to Send ..."
inline constexpr int Hint_OnReq_Time = 3333;  // "Insert the Time Between Two Request for ..."
inline constexpr int Hint_Mnemonic = 3334;    // "Insert a description of the CAN Frame"

// The checks before saving: Row_Error, the row number, then the check's own text.
inline constexpr int Row_Error = 3335;            // "Error in row "
inline constexpr int Data_Page_Error = 3336;      // "!! Data Page must be 0 or 1"
inline constexpr int PGN_Error = 3337;            // "!! PGN must be between 0x0000 and 0xFFFF"
inline constexpr int Source_Address_Error = 3338; // "!! Source Address must be between 0 and 239"
inline constexpr int TP_Start_Error = 3339;       // "!! Start Byte must be between 0 and 1785"
inline constexpr int TP_Sum_Error = 3340;         // "!! Start Byte plus Number Bytes must be ..."
inline constexpr int Both_Given_Error = 3341;   // "!! Start Byte and Number Bytes must be both ..."
inline constexpr int Start_Byte_Error = 3342;   // "!! The Start Byte must be between 1 and 8"
inline constexpr int Number_Bytes_Error = 3343; // "!! The Number Bytes must be between 1 and 8"
inline constexpr int Frame_Sum_Error = 3344;    // "!! The Number Bytes plus Start Byte must be ..."
inline constexpr int Too_Many_Bytes = 3345;     // "Error!! Too many bytes of data, the max ..."
inline constexpr int Request_Time_Error = 3346; // "!! Time(ms) must be between 0 and 10000000"
inline constexpr int Delete_Question = 3347;    // "Are you sure to delete the Row number "
} // namespace receive_text

namespace transmit_text {
inline constexpr int Caption = 3400;       // "Transmit J1939 Frames"
inline constexpr int Description = 3401;   // "Transmit J1939 Frames"
inline constexpr int Btn_OK = 3402;        // "OK"
inline constexpr int Btn_Cancel = 3403;    // "Cancel"
inline constexpr int Btn_DelRow = 3404;    // "Delete Row"
inline constexpr int Btn_InsRow = 3405;    // "Insert Row"
inline constexpr int Btn_CopyRow = 3406;   // "Copy Row"
inline constexpr int Btn_PasteRow = 3407;  // "Paste Row"
inline constexpr int Hint_OK = 3408;       // "Confirm and save the J1939 Transmit Frames List"
inline constexpr int Hint_Cancel = 3409;   // "Exit without save the 1939 Transmit Frames List"
inline constexpr int Hint_DelRow = 3410;   // "Delete the Selected Row in the table"
inline constexpr int Hint_InsRow = 3411;   // "Insert a Row in the Table"
inline constexpr int Hint_CopyRow = 3412;  // "Copy all Fields of the Selected Row"
inline constexpr int Hint_PasteRow = 3413; // "Paste the Copied Fields in the Selected Row"

// Column titles and the hints of the title cells.
inline constexpr int Title_N = 3414;              // "N"
inline constexpr int Title_Priority = 3415;       // "Priority"
inline constexpr int Title_DP = 3416;             // "Data Page"
inline constexpr int Title_PGN = 3417;            // "PGN"
inline constexpr int Title_SA = 3418;             // "Source Address"
inline constexpr int Title_TP_NByte = 3419;       // "N Bytes"
inline constexpr int Title_On_Request = 3420;     // "Request"
inline constexpr int Title_On_Data_Change = 3421; // "Data Change"
inline constexpr int Title_On_Timer = 3422;       // "On Timer"
inline constexpr int Title_SendTimer = 3423;      // "Send Timer"
inline constexpr int Title_Mnemonic = 3424;       // "Mnemonic"
inline constexpr int Hint_Priority = 3425;   // "Select the Priority of J1939 Frame, from 0 to 7"
inline constexpr int Hint_DP = 3426;         // "Select the Data Page of J1939 Frame, 0 or 1"
inline constexpr int Hint_PGN = 3427;        // "Insert the PGN of J1939 Frame"
inline constexpr int Hint_SA = 3428;         // "Insert the Source Address of J1939 Frame"
inline constexpr int Hint_TP_NByte = 3429;   // "Insert the Number of Bytes for the J1939 Frame"
inline constexpr int Hint_On_Request = 3430; // "Enable or Disable the Possibility to Send ..."
inline constexpr int Hint_On_Data_Change = 3431; // "... Send the J1939 Frame on Data Change"
inline constexpr int Hint_On_Timer = 3432;       // "... Send the J1939 Frame on Timer"
inline constexpr int Hint_SendTimer = 3433;      // "Insert the Time between two J1939 Frame, ..."
inline constexpr int Hint_Mnemonic = 3434;       // "Insert a description of the CAN Frame"

// The checks before saving: Row_Error, the row number, then the check's own text.
inline constexpr int Row_Error = 3435;            // "Error in row "
inline constexpr int Priority_Error = 3436;       // "!! Priority must be between 0 and 7"
inline constexpr int Data_Page_Error = 3437;      // "!! Data Page must be 0 or 1"
inline constexpr int PGN_Error = 3438;            // "!! PGN must be between 0x00000 and 0x1FFFF"
inline constexpr int Source_Address_Error = 3439; // "!! Source Address must be between 0 and 255"
inline constexpr int Number_Bytes_Error = 3440;   // "!! Num Byte must be between 0 and "
inline constexpr int Too_Many_Bytes = 3441;       // "Error!! Too many bytes of data, the max ..."
inline constexpr int Send_Timer_Error = 3442;     // "!! Send Timer must be between 1 and 65535 ms"
inline constexpr int Delete_Question = 3443;      // "Are you sure to delete the Row number "
} // namespace transmit_text

// Checks of both lists that the image's data page arithmetic needs, after Row_Error and the
// row number.
namespace frame_text {
// A Data Page cell that reads as neither 0 nor 1; the text of the cell.
inline constexpr int Data_Page_Value_Error = 3970; // "!! Data Page must be 0 or 1, not \"%s\""
// A transmit PGN above 0xFFFF with Data Page 1: the carry sets the extended data page bit.
inline constexpr int PGN_Page_Carry_Error = 3971; // "!! With Data Page 1 the PGN must be ..."
} // namespace frame_text

} // namespace zr9
