// The names of the update window's texts point at the texts their comments promise.
#include "text/text_table.h"
#include "update/update_texts.h"

#include <gtest/gtest.h>
#include <string_view>

namespace zr9 {
namespace {

// Each boot_text name must give exactly its English default through Default_Text, which catches a
// name pointing at the wrong entry in the text table.
TEST(UpdateTexts, EachNameGivesItsEnglishDefault) {
    const struct {
        int n;
        std::string_view text;
    } cases[] = {
        {boot_text::Caption, "Update Device by Ethernet (UDP)"},
        {boot_text::Description, "Update Device Using the Ethernet Port"},
        {boot_text::Address_Label, "Insert the IP Address of Device"},
        {boot_text::Update_Option_Label, "Select Update Options"},
        {boot_text::Option_Firmware_And_Configuration, "Firmware + Configuration"},
        {boot_text::Option_Firmware, "Firmware"},
        {boot_text::Option_Configuration, "Configuration"},
        {boot_text::Read_Back, "Read Back"},
        {boot_text::Cancel, "Cancel"},
        {boot_text::Update, "Execute Update Firmware"},
        {boot_text::Octet_1_Hint, "Insert first byte of IP Address"},
        {boot_text::Octet_2_Hint, "Insert second byte of IP Address"},
        {boot_text::Octet_3_Hint, "Insert third byte of IP Address"},
        {boot_text::Octet_4_Hint, "Insert fourth byte of IP Address"},
        {boot_text::Update_Options_Hint, "Select the operation to do in update"},
        {boot_text::Read_Back_Hint,
         "Enable or disable the possibility to read back the Firmware/Configuration"},
        {boot_text::Cancel_Hint, "Exit without to do the Update"},
        {boot_text::Update_Hint, "Start the update of Device"},
        {boot_text::Device_Not_Found, "Device Not Found!"},
        {boot_text::Address_Error, "Error!!! Check the Ip Address"},
    };
    // Streaming c.n names the failing entry by its number when a text differs.
    for (const auto& c : cases)
        EXPECT_EQ(Default_Text(c.n), c.text) << c.n;
}

} // namespace
} // namespace zr9
