// The text numbers of Ethernet_Update: its window, the lines it prints, the log of a run and
// every failure the device steps, the exchange with the device and the job reader report, with
// their English defaults from the text table. "%d" and "%s" take the values in order.
#pragma once

#include "common/fill_text.h"
#include "common/result.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace zr9::updater_text {

// The updater's window, and the lines the headless program prints.
inline constexpr int Title = 1431;             // "Ethernet Update"
inline constexpr int Overall = 1432;           // "Overall"
inline constexpr int Cancel = 1433;            // "Cancel"
inline constexpr int Close = 1434;             // "Close"
inline constexpr int Cancelling = 1435;        // "Cancelling..."
inline constexpr int Cancelling_Log = 1436;    // "Cancelling after the blocks in flight..."
inline constexpr int Time_Remaining = 1437;    // "Time remaining: %s"
inline constexpr int Complete = 1438;          // "Update complete."
inline constexpr int Cancelled = 1439;         // "Cancelled."
inline constexpr int Failed = 1440;            // "The update failed; the log says why."
inline constexpr int Operation_Caption = 1441; // "%d. %s to %s"
inline constexpr int Job_Line = 1442;          // "Job: %s"
inline constexpr int Nothing_Sent = 1443;      // "Nothing was sent to the device."
inline constexpr int Progress_Line = 1444;     // "operation %d/%d  %d%  overall %d%"
inline constexpr int Progress_Left = 1445;     // "%s left"

// The run of a job: its operations, the final line, the history entry.
inline constexpr int Files_For_Operations = 1446;   // "The update has %d files for %d operations."
inline constexpr int Nothing_Written = 1447;        // "Nothing was written."
inline constexpr int Operation_Start = 1448;        // "Operation %d of %d: %s (%d bytes) to %s."
inline constexpr int Operation_Failed_Times = 1449; // "Operation %d failed: %s, %d times."
inline constexpr int Operation_Again = 1450;        // "The operation starts again: %s."
// "Cancelled. An area whose write was begun stays marked invalid on the device until it is written
// again."
inline constexpr int Cancelled_Invalid = 1451;
inline constexpr int Complete_One = 1452;    // "Update complete: 1 operation in %s"
inline constexpr int Complete_Many = 1453;   // "Update complete: %d operations in %s"
inline constexpr int Sent_Again = 1454;      // "%s, %d datagrams sent again"
inline constexpr int Kept_In_History = 1455; // "Kept in the configuration's history as %s."
// "The device took the update, but it could not be kept in the configuration's history: %s."
inline constexpr int Not_Kept = 1456;

// The exchange with the device: silence, a stranger's session, another protocol version.
inline constexpr int No_Answer_To = 1457; // "no answer from the device at %s to %s after %d tries"
// "The device at %s refused %s: it no longer takes this updater's requests, because another
// updater opened a session with it since. An area whose write was begun stays marked invalid."
inline constexpr int Not_Authorized = 1458;
// "the device at %s speaks version %d of the update protocol; this updater speaks version %d"
inline constexpr int Version_Refused = 1459;
// "%s. Its boot loader is older than the protection of writes by the job's code: update it with
// the updater that came with it, then use this one"
inline constexpr int Version_Older = 1460;

// What a step asks the device for, named in the messages about it.
inline constexpr int First_Contact = 1461;     // "the first contact"
inline constexpr int Application_Start = 1462; // "the start of the application"
inline constexpr int Session_Opening = 1463;   // "the opening of the session"
inline constexpr int Protection_Code = 1464;   // "the protection code"
inline constexpr int Abort = 1465;             // "the abort"
inline constexpr int Write_Opening = 1466;     // "the opening of the write"
inline constexpr int File_Blocks = 1467;       // "the blocks of the file"
inline constexpr int Commit = 1468;            // "the commit"
inline constexpr int Reading_Back = 1469;      // "the read-back"
inline constexpr int Css_Byte = 1470;          // "the command-and-status byte"
inline constexpr int Internal_Data = 1471;     // "the internal data"

// The device steps: first contact, restart into the boot loader, session, protection code, write,
// read-back, start of the application.
inline constexpr int Refused_To_Name = 1472; // "the device at %s refused to name itself: %s"
// "the device at %s answers with an identity too short to read"
inline constexpr int Identity_Too_Short = 1473;
// "No answer from a device at %s (UDP ports %s) after %d tries in %s. Check the address, the cable
// and that the device is switched on."
inline constexpr int No_Device_Answer = 1474;
inline constexpr int Network_Reports = 1475; // "%s The network reports: %s."
// "The device at %s is a \"%s\", not a ZR9: nothing is written to it."
inline constexpr int Not_A_Zr9 = 1476;
// "Asking the application to restart into the boot loader (port %d)."
inline constexpr int Asking_Boot = 1477;
// "The application at %s refused to restart into the boot loader: %s."
inline constexpr int Boot_Refused = 1478;
inline constexpr int Boot_Answers = 1479; // "The boot loader answers after %s."
// "The device at %s did not come back in its boot loader within %s after its application accepted
// the go-to-boot request."
inline constexpr int Boot_Not_Back_Acknowledged = 1480;
// "The device at %s did not come back in its boot loader within %s; its application did not answer
// the go-to-boot request on port %d."
inline constexpr int Boot_Not_Back_Silent = 1481;
// "The device holds no valid firmware, so its application cannot start: write the firmware first
// (update option \"Firmware\")."
inline constexpr int No_Firmware_To_Start = 1482;
inline constexpr int Refused = 1483; // "The device refused %s: %s"
// "the device's report on its parameter block is too short to read"
inline constexpr int Start_Report_Short = 1484;
// "The application started (%s); the parameter block's checksum %s is correct."
inline constexpr int Started_Checksum_Ok = 1485;
// "The application started (%s); the device holds no valid bank 1, so it runs its default
// configuration."
inline constexpr int Started_No_Bank1 = 1486;
// "The application started, but the parameter block (bank 1) has a wrong checksum: it stores %s,
// its bytes add up to %s."
inline constexpr int Started_Wrong_Checksum = 1487;
// "The device reported an unknown state of its parameter block."
inline constexpr int Unknown_Parameter_State = 1488;
inline constexpr int Session_Refused = 1489;    // "The device at %s refused to open a session: %s"
inline constexpr int Session_Without_Id = 1490; // "the device grants a session without an id"
inline constexpr int Session_Opened = 1491;     // "Session %s opened with the device at %s."
// "The device at %s refused every protection code of the job (<Protections>, for the protected
// area %s): it writes, erases, reads and restarts only for an updater that knows its code. Nothing
// was written."
inline constexpr int Every_Code_Refused = 1492;
inline constexpr int Unlocked = 1493; // "The protected area %s is unlocked."
// "None of the job's protection codes unlocks the device's protected area at %s."
inline constexpr int No_Code_Unlocks = 1494;
inline constexpr int Write_Refused = 1495; // "The device refused to write %d bytes at %s: %s"
inline constexpr int Block_Damaged = 1496; // "the device keeps finding the block damaged"
inline constexpr int Block_Refused = 1497; // "The device refused block %d: %s"
inline constexpr int Other_Blocks = 1498;  // "the device acknowledges other blocks than were sent"
inline constexpr int Block_Missing = 1499; // "the device misses block %d at the commit"
// "the device's CRC-32 of the written bytes is %s, the file's %s"
inline constexpr int Commit_Crc = 4067;
inline constexpr int Written = 4068; // "Written and committed: %d bytes at %s, CRC-32 %s."
// "Written and committed: %d bytes at %s, CRC-32 %s, read back identical."
inline constexpr int Written_Read_Back = 4069;
inline constexpr int Read_Back_Refused = 4070; // "The device refused to read back %s: %s"
inline constexpr int Read_Back_Damaged = 4071; // "the device's read-back answers are damaged"
// "Read-back differs at %s: the device holds %s, the file %s. The area stays marked invalid."
inline constexpr int Read_Back_Differs = 4072;
inline constexpr int Command_Written = 4073;  // "Command %s written to %s."
inline constexpr int Internal_Written = 4074; // "%d bytes of internal data written at %s."
inline constexpr int Already_Runs = 4075;     // "The application already runs."
inline constexpr int Before_Operation = 4076; // "before the operation"
inline constexpr int After_Operation = 4077;  // "after the operation"

// The memory map the device reports, against the job's operations.
// "The device has no memory area of bank type %d and memory type %d at %s for %s; its areas are
// %s."
inline constexpr int No_Area = 4078;
inline constexpr int Area_Listed = 4079; // "%s at %s (bank type %d, up to %d bytes)"
// "%s (%d bytes) does not fit the device's %s (%d bytes)."
inline constexpr int Does_Not_Fit = 4080;
// "The job writes the command-and-status byte at %s, but the device keeps it at %s."
inline constexpr int Css_Elsewhere = 4081;
// "The job writes internal data at %s, outside the device's internal data area %s (%d bytes)."
inline constexpr int Internal_Outside = 4082;
// "The job's protected area starts at %s, the device's at %s."
inline constexpr int Protection_Elsewhere = 4083;
// "Device %s: %s, boot loader %d.%d, in its boot loader."
inline constexpr int Device_In_Boot = 4084;
// "Device %s: %s, boot loader %d.%d, running its application."
inline constexpr int Device_In_Application = 4085;
inline constexpr int Operation_Problem = 4086; // "Operation %d: %s"

// The device's memory areas.
inline constexpr int Area_Firmware = 4087; // "firmware"
inline constexpr int Area_Bank1 = 4088;    // "bank 1"
inline constexpr int Area_Bank2 = 4089;    // "bank 2"
inline constexpr int Area_Unknown = 4090;  // "unknown area"

// The statuses of the device's answers, Status_Code 0 to 12, then any other (13: Status_Try_Later).
inline constexpr int Status_Ok = 4091;          // "done"
inline constexpr int Status_Bad_Request = 4092; // "the request is malformed"
// "the device speaks another protocol version"
inline constexpr int Status_Unsupported_Version = 4093;
inline constexpr int Status_Wrong_Mode = 4094; // "the device is not in its boot loader"
// "the device has no session with this updater (it restarted)"
inline constexpr int Status_No_Session = 4095;
// "the address or length lies outside the device's memory areas"
inline constexpr int Status_Out_Of_Area = 4096;
inline constexpr int Status_No_Write_Open = 4097;  // "no write is open on the device"
inline constexpr int Status_Missing_Blocks = 4098; // "blocks of the file are missing on the device"
// "the CRC-32 of the written data differs from the file's"
inline constexpr int Status_Crc_Mismatch = 4099;
inline constexpr int Status_Block_Crc = 4100; // "the block's CRC-32 is wrong"
// "the area is protected and the session is not unlocked"
inline constexpr int Status_Locked = 4101;
inline constexpr int Status_No_Firmware = 4102; // "the device holds no valid firmware to start"
// "the device takes this request only in the session it opened for the protection code, from the
// address that opened it"
inline constexpr int Status_Not_Authorized = 4103;
inline constexpr int Status_Unknown = 4104; // "unknown status"

// Ethernet_Update.xml: what makes a job unusable before anything is sent.
inline constexpr int Job_Missing = 4105; // "the update job file does not exist"
// "is not an update job: its first node is not <Ethernet_Update>"
inline constexpr int Not_A_Job = 4106;
// "<Version> %d is not supported; this updater reads %d"
inline constexpr int Version_Unsupported = 4107;
inline constexpr int Element_Missing = 4108; // "<%s> is missing"
inline constexpr int Not_A_Number = 4109;    // "<%s> \"%s\" is not a number"
inline constexpr int Out_Of_Range = 4110;    // "<%s> \"%s\" is out of range (%d to %d)"
// "<%s> \"%s\" is not a usable IPv4 address of a device"
inline constexpr int Not_A_Device_Address = 4111;
// "<%s> \"%s\" is not a list of bytes (\"%s\" is not 0 to 255)"
inline constexpr int Not_A_Byte_List = 4112;
inline constexpr int Too_Many_Bytes = 4113; // "<%s> holds more than 64 bytes"
inline constexpr int No_File_Named = 4114;  // "<Ope_FileName> names no file"
inline constexpr int File_Missing = 4115;   // "the file to write does not exist: %s"
inline constexpr int File_Empty = 4116;     // "the file to write is empty: %s"
// "the operation writes protected memory, but the job lists no <Protection> code"
inline constexpr int No_Protection_Code = 4117;
// "the job lists no <Operation>: there is nothing to write"
inline constexpr int No_Operations = 4118;
inline constexpr int Operation_Prefix = 4119; // "operation %d: %s"

// The boot ports the first contact went to.
inline constexpr int Port_Pair = 4120; // "%d and %d"

// "%s changed on disk while it was being written; the device keeps none of it. Start the
// update again."
inline constexpr int File_Changed = 4121;

// A device that takes no session for a while after wrong protection codes.
// "the device takes no session for a while after wrong protection codes"
inline constexpr int Status_Try_Later = 4122;
// "The device at %s takes no session for %s after wrong protection codes; the updater waits and
// tries again."
inline constexpr int Session_Held = 4123;
// "The device at %s takes no session for another %s after wrong protection codes, longer than
// the updater waits (%s). Someone on the network may be trying codes on it: find out who, then
// start the update again."
inline constexpr int Session_Held_Too_Long = 4124;

// Status_Code n (up to 12) is worded by entry Status_Ok + n.
inline constexpr int Status_Count = 13;

// Entry `index` in the language of `texts`, its "%d" and "%s" filled with `values` in order.
inline std::string Worded(const Text_Source& texts, int index,
                          std::initializer_list<std::string_view> values = {}) {
    return Fill_Placeholders(texts.Get_Text(index), values);
}

} // namespace zr9::updater_text
