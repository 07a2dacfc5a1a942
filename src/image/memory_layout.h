// The device's memory: the layout of the configuration image, and where the boot loader keeps
// everything an update writes. Every address, offset and size of the device is defined here
// and nowhere else.
#pragma once

#include "j1939/frame_format.h"
#include "j1939/receive_frames.h"
#include "j1939/transmit_frames.h"
#include "opcua/opcua_variables.h"

#include <cstddef>
#include <cstdint>

namespace zr9::layout {

// Device addresses at which the updater writes the two banks.
inline constexpr uint32_t Bank1_Device_Address = 0x07000;
inline constexpr uint32_t Bank2_Device_Address = 0x80000;

// Each bank buffer of the device holds at most this many bytes.
inline constexpr size_t Bank_Capacity = 131072;

// Bank 1 is the parameter block, always 2048 bytes; its last four bytes are its checksum.
inline constexpr size_t Param_Block_Size = 2048;

// Bank 2: the receive frame table, the transmit frame table, then the OPC UA variable block.
inline constexpr size_t Frame_Record_Size = 32;
// One record per row of the frame list.
inline constexpr size_t Frame_Table_Records = Frame_List_Rows;
inline constexpr size_t Frame_Table_Size = Frame_Record_Size * Frame_Table_Records; // 16384
inline constexpr size_t Rec_Table_Offset = 0x0000;
inline constexpr size_t Send_Table_Offset = 0x4000;
inline constexpr size_t OPC_UA_Block_Offset = 0x8000;
inline constexpr uint32_t Rec_Table_Address = Bank2_Device_Address + Rec_Table_Offset;   // 0x80000
inline constexpr uint32_t Send_Table_Address = Bank2_Device_Address + Send_Table_Offset; // 0x84000
inline constexpr uint32_t OPC_UA_Block_Address =
    Bank2_Device_Address + OPC_UA_Block_Offset; // 0x88000
static_assert(Send_Table_Offset == Rec_Table_Offset + Frame_Table_Size);
static_assert(OPC_UA_Block_Offset == Send_Table_Offset + Frame_Table_Size);

// The device's data areas, in bytes: the internal data array that the OPC UA variables address
// by Position, and the receive and transmit data areas that the frames' data fill in list
// order (each frame record's Data_Offset). The lists' checks hold the lists to the same sizes.
inline constexpr size_t Data_Array_Size = OPC_UA_Position_Limit;            // 2000
inline constexpr size_t Rec_Data_Area_Size = receive_j1939::NUM_BYTE_IN;    // 1440
inline constexpr size_t Send_Data_Area_Size = transmit_j1939::NUM_BYTE_OUT; // 512

// Fields of the parameter block (offsets from the start of bank 1).
namespace param {
inline constexpr size_t J1939_Bit_Rate = 0x000;      // u32, bit/s
inline constexpr size_t J1939_Bit_Rate_Copy = 0x004; // u32, the same again
inline constexpr size_t Fixed_Zero = 0x008;          // u32, 0
inline constexpr size_t Fixed_9600 = 0x00C;          // u32, 9600
inline constexpr size_t J1939_Device_ID = 0x01C;     // u32
inline constexpr size_t Server_IP = 0x028;           // 4 octets, first octet first
inline constexpr size_t Server_Subnet_Mask = 0x02C;  // 4 octets
inline constexpr size_t Server_Gateway = 0x030;      // 4 octets, 255.255.255.255 when none
inline constexpr size_t Fixed_10000 = 0x034;         // u16, 10000
inline constexpr size_t Fixed_10001_A = 0x036;       // u16, 10001
inline constexpr size_t Fixed_10001_B = 0x038;       // u16, 10001
inline constexpr size_t Rec_Data_Total = 0x074;      // u32
inline constexpr size_t Send_Data_Total = 0x078;     // u32
inline constexpr size_t Rec_Frame_Count = 0x090;     // u32
inline constexpr size_t Send_Frame_Count = 0x094;    // u32
inline constexpr size_t J1939_Options = 0x098;       // u32, bit 0: peer to peer
inline constexpr size_t Rec_Table_Address = 0x0CC;   // u32
inline constexpr size_t Send_Table_Address = 0x0D0;  // u32
inline constexpr size_t Fixed_Eights = 0x1B4;        // 8 bytes of value 8
inline constexpr size_t Fixed_Eights_Size = 8;
inline constexpr size_t Eth_Flags = 0x4E8;   // u16, bit 0: DHCP cable, bit 1: DHCP Wi-Fi
inline constexpr size_t Device_Name = 0x514; // 32 bytes, at most 31 characters
inline constexpr size_t Device_Name_Size = 32;
inline constexpr size_t Device_Name_Max_Chars = 31;
inline constexpr size_t Secondary_DNS = 0x53C;        // 4 octets
inline constexpr size_t Primary_DNS = 0x58C;          // 4 octets
inline constexpr size_t OPC_UA_Block_Address = 0x620; // u32
inline constexpr size_t Config_Version = 0x66C;       // 8 bytes: "1.000" and three zeros
inline constexpr size_t Config_Version_Size = 8;
inline constexpr size_t Param_Checksum = 0x7FC; // u32, byte sum of 0x000 .. 0x7FB

inline constexpr uint32_t Peer_To_Peer_Bit = 0x01;
inline constexpr uint16_t DHCP_Cable_Bit = 0x01;
inline constexpr uint16_t DHCP_WiFi_Bit = 0x02;
inline constexpr const char* Config_Version_Text = "1.000";
} // namespace param

// Fields of one J1939 frame record (offsets inside its 32 bytes).
namespace frame {
inline constexpr size_t CAN_ID = 0x00;       // u32
inline constexpr size_t Send_Timer = 0x04;   // u32, ms
inline constexpr size_t Data_Timeout = 0x08; // u32, ms
inline constexpr size_t Data_Offset = 0x0C;  // u16
inline constexpr size_t TP_Start = 0x0E;     // u16
inline constexpr size_t TP_NByte = 0x10;     // u16
inline constexpr size_t Reserved_16 = 0x12;  // u16
inline constexpr size_t OnReq_Time = 0x14;   // u32, ms
inline constexpr size_t Reserved_32 = 0x18;  // u32
inline constexpr size_t TP = 0x1C;           // u16
inline constexpr size_t Frame_Flags = 0x1E;  // u8
inline constexpr size_t Reserved_8 = 0x1F;   // u8

inline constexpr uint8_t Flag_Transmit = 0x01;
inline constexpr uint8_t Flag_On_Timer = 0x10;
inline constexpr uint8_t Flag_On_Data_Change = 0x20;
inline constexpr uint8_t Flag_On_Request = 0x40;
inline constexpr uint8_t Flag_Receive_On_Request = 0x80;
} // namespace frame

// The OPC UA variable block: a 16-byte header, 16 bytes per variable, then the texts.
namespace opcua {
inline constexpr size_t Header_Size = 16;
inline constexpr size_t Entry_Size = 16;
inline constexpr size_t Port = 0;        // header: u16
inline constexpr size_t Num_Var = 2;     // header: u16
inline constexpr size_t Add_Num_Var = 4; // header: u32
inline constexpr size_t Add_NTP = 8;     // header: u32
inline constexpr size_t NTP_Time = 12;   // header: u32
inline constexpr size_t Var_Type = 0;    // entry: u32
inline constexpr size_t Position = 4;    // entry: u16
inline constexpr size_t Length = 6;      // entry: u16
inline constexpr size_t Options = 8;     // entry: u32, bit 0: read/write
inline constexpr size_t Add_Name = 12;   // entry: u32
inline constexpr uint32_t Read_Write_Bit = 0x01;
} // namespace opcua

} // namespace zr9::layout

namespace zr9 {

// Where the ZR9 keeps what an update job's operations name besides the two banks: the
// firmware, the protection, the internal data and the command-and-status byte.
namespace device_map {
inline constexpr uint8_t Firmware_Bank_Type = 1;
inline constexpr uint8_t Config_Bank_Type = 2;
inline constexpr uint8_t Flash_Memory_Type = 0;
inline constexpr uint32_t Firmware_Address = 0x8000;
inline constexpr uint32_t Firmware_Capacity = 0x800000 - Firmware_Address; // flash up to 8 MiB
inline constexpr uint32_t Protection_Address = 0x07800;
inline constexpr uint32_t Internal_Data_Address = 0x07810;
inline constexpr uint16_t Internal_Data_Size = 64;
inline constexpr uint32_t CSS_Address = 0x07A00;
// Values of the command-and-status byte that the boot loader looks at when it starts.
inline constexpr uint8_t CSS_Stay_In_Boot = 0x01;
inline constexpr uint8_t CSS_Start_Application = 0x02;
inline constexpr uint32_t Protection_Code = 0x5E6;
} // namespace device_map

} // namespace zr9
