// A file in a message is named as the user knows it: relative to the workspace when it lies in
// it, whole otherwise.
#include "common/core_texts.h"
#include "common/result.h"
#include "common/utf8_path.h"

#include <gtest/gtest.h>

namespace zr9 {
namespace {

namespace fs = std::filesystem;

TEST(Shown_Name, RelativeInsideTheWorkspaceWholeOutside) {
    const fs::path workspace = fs::path("ws") / "Quillon";
    struct Case {
        fs::path file;
        fs::path shown;
    };
    const Case cases[] = {
        {workspace / "PROJECTS" / "Demo" / "ParGen.xml",
         fs::path("PROJECTS") / "Demo" / "ParGen.xml"},
        {workspace / "." / "LANGUAGE" / ".." / "Quillon.xml", fs::path("Quillon.xml")},
        {fs::path("ws") / "Other" / "x.csv", fs::path("ws") / "Other" / "x.csv"},
        {fs::path("ws") / "Quillon2" / "x.csv", fs::path("ws") / "Quillon2" / "x.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown_Name(c.file, workspace), Utf8_From_Path(c.shown)) << c.file;
    EXPECT_EQ(Shown_Name(workspace / "a.xml", {}), Utf8_From_Path(workspace / "a.xml"));

    const Error error{core_text::Cannot_Be_Opened, {}, workspace / "PROJECTS" / "a.xml"};
    EXPECT_EQ(error.Describe(nullptr, workspace),
              Utf8_From_Path(fs::path("PROJECTS") / "a.xml") + ": " +
                  std::string(core_text::Cannot_Be_Opened.english));
}

} // namespace
} // namespace zr9
