// The checks before ParGen.xml is written: order, bounds and the first failure only.
#include "settings/pargen_validation.h"
#include "text/text_table.h"

#include <functional>
#include <gtest/gtest.h>

namespace zr9 {
namespace {

ParGen_Settings Valid() {
    ParGen_Settings settings;
    settings.NTP_Poll_Time = "60";
    return settings;
}

struct Validation_Case {
    const char* name;
    std::function<void(ParGen_Settings&)> change;
    std::optional<int> failed; // text index of the message, none when accepted
};

class Settings_Validation : public ::testing::TestWithParam<Validation_Case> {};

// Each case starts from Valid(), applies its own change, and expects First_Failed_Setting to
// return the text index of the first failing check, or nullopt when every check passes.
TEST_P(Settings_Validation, ReportsTheFirstFailingValue) {
    ParGen_Settings settings = Valid();
    GetParam().change(settings);
    EXPECT_EQ(First_Failed_Setting(settings), GetParam().failed);
}

using S = ParGen_Settings;

// The port must lie in 0..65535 and must not be 10000, so 0 and 65535 pass while 10000, 65536 and
// -1 all give 1136. Byte fields accept a leading blank and a '$' hex prefix such as "$FF", but not
// a trailing blank. The upper limits are inclusive: 100000 passes for J1939_TIMEOUT and 10000000
// for NTP_Poll_Time, and one more fails.
INSTANTIATE_TEST_SUITE_P(
    Checks, Settings_Validation,
    ::testing::Values(
        Validation_Case{"Defaults", [](S&) {}, std::nullopt},
        Validation_Case{"NewConfigurationNeedsAPollTime", [](S& s) { s.NTP_Poll_Time = ""; }, 1092},
        Validation_Case{"Port10000", [](S& s) { s.OPC_UA_Server_Port = "10000"; }, 1136},
        Validation_Case{"Port0", [](S& s) { s.OPC_UA_Server_Port = "0"; }, std::nullopt},
        Validation_Case{"Port65535", [](S& s) { s.OPC_UA_Server_Port = "65535"; }, std::nullopt},
        Validation_Case{"Port65536", [](S& s) { s.OPC_UA_Server_Port = "65536"; }, 1136},
        Validation_Case{"PortMinus1", [](S& s) { s.OPC_UA_Server_Port = "-1"; }, 1136},
        Validation_Case{"DnsOffIgnoresBytes",
                        [](S& s) {
                            // With Eth_Conn_Enable_DNS left off, the DNS bytes are not checked, so
                            // an out-of-range 300 and the non-number "abc" are both accepted.
                            s.Eth_Conn_Primary_DNS1 = "300";
                            s.Eth_Conn_Secondary_DNS4 = "abc";
                        },
                        std::nullopt},
        Validation_Case{"DnsOnPrimary1",
                        [](S& s) {
                            s.Eth_Conn_Enable_DNS = true;
                            s.Eth_Conn_Primary_DNS1 = "300";
                        },
                        1170},
        Validation_Case{"DnsOnSecondary4",
                        [](S& s) {
                            s.Eth_Conn_Enable_DNS = true;
                            s.Eth_Conn_Secondary_DNS4 = "abc";
                        },
                        1177},
        Validation_Case{"DnsBeforeAddress",
                        [](S& s) {
                            // The empty DNS byte gives 1175 even though IP1 "999" would also fail,
                            // so the DNS checks run before the server address checks.
                            s.Eth_Conn_Enable_DNS = true;
                            s.Eth_Conn_Secondary_DNS2 = "";
                            s.OPC_UA_Server_IP1 = "999";
                        },
                        1175},
        Validation_Case{"GatewayOffIgnoresBytes", [](S& s) { s.OPC_UA_Server_GAT2 = "999"; },
                        std::nullopt},
        Validation_Case{"GatewayOn",
                        [](S& s) {
                            // The gateway bytes are checked only once OPC_UA_Server_EN_GAT is set;
                            // the same "999" passed in GatewayOffIgnoresBytes.
                            s.OPC_UA_Server_EN_GAT = true;
                            s.OPC_UA_Server_GAT2 = "999";
                        },
                        931},
        Validation_Case{"AddressCheckedUnderDhcp",
                        [](S& s) {
                            // Turning on DHCP does not skip the server address check, so IP3 "300"
                            // still fails with 924.
                            s.Eth_Conn_DHCP_Cable = true;
                            s.OPC_UA_Server_IP3 = "300";
                        },
                        924},
        Validation_Case{"MaskByte4", [](S& s) { s.OPC_UA_Server_SM4 = "256"; }, 929},
        Validation_Case{"LeadingBlankAccepted", [](S& s) { s.OPC_UA_Server_IP1 = " 12"; },
                        std::nullopt},
        Validation_Case{"TrailingBlankRefused", [](S& s) { s.OPC_UA_Server_IP1 = "12 "; }, 922},
        Validation_Case{"HexByteAccepted", [](S& s) { s.OPC_UA_Server_IP2 = "$FF"; }, std::nullopt},
        Validation_Case{"TimeoutBound", [](S& s) { s.J1939_TIMEOUT = "100000"; }, std::nullopt},
        Validation_Case{"TimeoutAbove", [](S& s) { s.J1939_TIMEOUT = "100001"; }, 1045},
        Validation_Case{"DeviceIdAbove", [](S& s) { s.J1939_Device_ID = "256"; }, 1046},
        Validation_Case{"PollBound", [](S& s) { s.NTP_Poll_Time = "10000000"; }, std::nullopt},
        Validation_Case{"PollAbove", [](S& s) { s.NTP_Poll_Time = "10000001"; }, 1092},
        Validation_Case{"FirstOfTwoErrors",
                        [](S& s) {
                            // Both values are invalid, but only the address error 922 is returned,
                            // so the address is checked before the port and checking stops at the
                            // first failure.
                            s.OPC_UA_Server_IP1 = "300";
                            s.OPC_UA_Server_Port = "10000";
                        },
                        922},
        Validation_Case{"NotChecked",
                        [](S& s) {
                            // None of the device name length, the baud rate or the URL format is
                            // checked, so even these values leave the settings accepted.
                            s.Eth_Conn_Device_Name = std::string(100, '?');
                            s.J1939_BAUDRATE = 99;
                            s.NTP_Server_URL = "not a url";
                        },
                        std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Controllo_Dati reports the same first failure as First_Failed_Setting, but returns the message
// text from the Text_Table instead of its index.
TEST(Settings_Validation_Message, IsTheTextOfTheFailedCheck) {
    const Text_Table texts;
    ParGen_Settings settings = Valid();
    EXPECT_EQ(Controllo_Dati(settings, texts), std::nullopt);
    settings.OPC_UA_Server_Port = "10000";
    EXPECT_EQ(Controllo_Dati(settings, texts),
              "Error OPC UA Server!! Port must be between 0 and 65535, and different from 10000");
    // The port is still 10000 here, yet the expected text is the DNS error. The DNS check comes
    // before the port check, so its message replaces the port message.
    settings.Eth_Conn_Enable_DNS = true;
    settings.Eth_Conn_Primary_DNS3 = "x";
    EXPECT_EQ(Controllo_Dati(settings, texts),
              "Error Primary DNS!! DNS 3 must be between 0 and 255");
}

} // namespace
} // namespace zr9
