// The text numbers of the configurator's update step, with their English defaults from the
// text table. The windows take their words only through these names.
#pragma once

namespace zr9::boot_text {

inline constexpr int Caption = 1202;             // "Update Device by Ethernet (UDP)"
inline constexpr int Description = 1203;         // "Update Device Using the Ethernet Port"
inline constexpr int Address_Label = 1206;       // "Insert the IP Address of Device"
inline constexpr int Update_Option_Label = 1214; // "Select Update Options"
inline constexpr int Option_Firmware_And_Configuration = 1215; // "Firmware + Configuration"
inline constexpr int Option_Firmware = 1216;                   // "Firmware"
inline constexpr int Option_Configuration = 1217;              // "Configuration"
inline constexpr int Read_Back = 1218;                         // "Read Back"
inline constexpr int Cancel = 1219;                            // "Cancel"
inline constexpr int Update = 1220;                            // "Execute Update Firmware"
inline constexpr int Octet_1_Hint = 1221;                      // "Insert first byte of IP Address"
inline constexpr int Octet_2_Hint = 1222;                      // "Insert second byte of IP Address"
inline constexpr int Octet_3_Hint = 1223;                      // "Insert third byte of IP Address"
inline constexpr int Octet_4_Hint = 1224;                      // "Insert fourth byte of IP Address"
inline constexpr int Update_Options_Hint = 1232; // "Select the operation to do in update"
// "Enable or disable the possibility to read back the Firmware/Configuration"
inline constexpr int Read_Back_Hint = 1233;
inline constexpr int Cancel_Hint = 1234;      // "Exit without to do the Update"
inline constexpr int Update_Hint = 1235;      // "Start the update of Device"
inline constexpr int Device_Not_Found = 1236; // "Device Not Found!"
inline constexpr int Address_Error = 1237;    // "Error!!! Check the Ip Address"
// A job file that could not be written: a lead, where and why, an advice.
inline constexpr int Job_Not_Written = 1351;        // "The update job was not written:"
inline constexpr int Job_Not_Written_Advice = 1352; // "The updater was not started. Remove the..."

} // namespace zr9::boot_text
