// The banks of two known configurations, pinned by their CRC-32: the example and the largest
// configuration the windows can write. Any change to the readers or the builder that moves a
// single byte of either bank shows here.
#include "common/crc32.h"
#include "common/project_files.h"
#include "image/image_builder.h"
#include "largest_project.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace zr9 {
namespace {

struct Known_Banks {
    const char* name;
    size_t bank1_size;
    uint32_t bank1_crc;
    size_t bank2_size;
    uint32_t bank2_crc;
};

void Expect_Banks(const std::filesystem::path& folder, const Known_Banks& known) {
    SCOPED_TRACE(known.name);
    Result<Config_Image> image = Build_Image(Project_Files::In_Folder(folder));
    ASSERT_TRUE(image) << image.error().Describe();
    EXPECT_EQ(image->bank1.size(), known.bank1_size);
    EXPECT_EQ(Crc32(image->bank1), known.bank1_crc);
    EXPECT_EQ(image->bank2.size(), known.bank2_size);
    EXPECT_EQ(Crc32(image->bank2), known.bank2_crc);
}

TEST(Known_Banks, TheExampleConfiguration) {
    Expect_Banks(std::filesystem::path(ZR9_EXAMPLES_DIR) / "Demo_Truck",
                 {"Demo_Truck", 2048, 0x1cb5e068, 32971, 0x0d739a66});
}

TEST(Known_Banks, TheLargestConfiguration) {
    test::Temp_Folder folder;
    bench::Write_Largest_Project(folder.path());
    Expect_Banks(folder.path(), {"largest", 2048, 0x6b6e607d, 44798, 0xefde6bbb});
}

} // namespace
} // namespace zr9
