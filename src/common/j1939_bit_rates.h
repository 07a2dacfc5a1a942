// The J1939 bit rates the gateway supports, by the index stored in ParGen.xml.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zr9 {

struct J1939_Bit_Rate {
    std::string_view label; // as the settings window lists it
    uint32_t bits_per_second;
};

inline constexpr std::array<J1939_Bit_Rate, 10> J1939_Bit_Rates = {{
    {"10K", 10000},
    {"20K", 20000},
    {"50K", 50000},
    {"62.5K", 62500},
    {"100K", 100000},
    {"125K", 125000},
    {"250K", 250000},
    {"500K", 500000},
    {"800K", 800000},
    {"1000K", 1000000},
}};

inline constexpr int Default_J1939_Bit_Rate_Index = 6; // 250 kbit/s

// The rate of an index; any index outside the list means 250 kbit/s.
inline constexpr uint32_t J1939_Bits_Per_Second(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(J1939_Bit_Rates.size()))
        index = Default_J1939_Bit_Rate_Index;
    return J1939_Bit_Rates[static_cast<size_t>(index)].bits_per_second;
}

} // namespace zr9
