#include "settings/pargen_form_rules.h"

#include <gtest/gtest.h>
#include <optional>
#include <string_view>

namespace zr9 {
namespace {

struct Dot_Case {
    std::string_view field;
    std::optional<std::string_view> next;
};

class Dot_Chain : public testing::TestWithParam<Dot_Case> {};

TEST_P(Dot_Chain, A_Dot_Moves_To_The_Next_Field_Of_Its_Own_Chain_Only) {
    EXPECT_EQ(Next_Dot_Field(GetParam().field), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Dot_Chain,
    testing::Values(
        // The primary DNS runs on into the secondary DNS, the address into mask and gateway.
        Dot_Case{"E_EthConn_Pri_DNS_IP1", "E_EthConn_Pri_DNS_IP2"},
        Dot_Case{"E_EthConn_Pri_DNS_IP4", "E_EthConn_Sec_DNS_IP1"},
        Dot_Case{"E_EthConn_Sec_DNS_IP3", "E_EthConn_Sec_DNS_IP4"},
        Dot_Case{"E_OPC_UA_Server_IP3", "E_OPC_UA_Server_IP4"},
        Dot_Case{"E_OPC_UA_Server_IP4", "E_OPC_UA_Server_SM1"},
        Dot_Case{"E_OPC_UA_Server_SM4", "E_OPC_UA_Server_GAT1"},
        Dot_Case{"E_OPC_UA_Server_GAT3", "E_OPC_UA_Server_GAT4"},
        // The ends of the chains lead nowhere, and the two chains do not join.
        Dot_Case{"E_EthConn_Sec_DNS_IP4", std::nullopt},
        Dot_Case{"E_OPC_UA_Server_GAT4", std::nullopt},
        // Fields outside the chains have no successor.
        Dot_Case{"E_OPC_UA_Server_Port", std::nullopt}, Dot_Case{"", std::nullopt}));

TEST(Dot_Chain_Fields, Are_The_Twenty_Byte_Fields) {
    int count = 0;
    for (std::string_view field : DNS_Dot_Chain)
        count += Is_Dot_Chain_Field(field);
    for (std::string_view field : Address_Dot_Chain)
        count += Is_Dot_Chain_Field(field);
    EXPECT_EQ(count, 20);
    EXPECT_FALSE(Is_Dot_Chain_Field("E_NTP_Poll_Time"));
    EXPECT_FALSE(Is_Dot_Chain_Field("E_EthConn_Device_Name"));
}

TEST(Enabling, DHCP_On_The_Cable_Switches_Off_The_Address_Fields_And_WiFi_Is_Always_Off) {
    EXPECT_TRUE(Enabling_For(false).Address_Fields);
    EXPECT_FALSE(Enabling_For(true).Address_Fields);
    EXPECT_FALSE(Enabling_For(false).DHCP_WiFi_Box);
    EXPECT_FALSE(Enabling_For(true).DHCP_WiFi_Box);
}

} // namespace
} // namespace zr9
