// Building the image of the largest configuration, next to parsing its four files alone:
// what the build adds to the parse is the builder's own cost. The yardstick is pugixml's own
// load_file of the same four files, with its default options, as any tool would read them.
#include "common/atomic_file.h"
#include "common/xml_file.h"
#include "image/image_builder.h"
#include "largest_project.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace {

// Writes the project once, on the first call, through a function-local static, so every later
// benchmark reuses the same folder. Each benchmark calls this before its timed loop, so writing
// the files is never timed.
std::filesystem::path Project_Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "zr9-bench-largest";
        zr9::bench::Write_Largest_Project(path);
        return path;
    }();
    return folder;
}

void BM_Parse_Project_Files(benchmark::State& state) {
    const zr9::Project_Files files = zr9::Project_Files::In_Folder(Project_Folder());
    for (auto _ : state) {
        // The four files are loaded one after another in each iteration, so one iteration's time
        // is the cost of all four parses together.
        for (const auto& file : {files.ParGen_File, files.OPC_UA_Server_File,
                                 files.J1939_Rec_Frames_File, files.J1939_Send_Frames_File}) {
            auto document = zr9::Load_Xml_File(file);
            if (!document)
                state.SkipWithError(document.error().Describe().c_str());
            // Keeps the compiler from dropping the parsed document as unused.
            benchmark::DoNotOptimize(document);
        }
    }
}
BENCHMARK(BM_Parse_Project_Files)->Unit(benchmark::kMicrosecond);

// The quick look alone over the four files as read: its share of the build.
void BM_Quick_Look_Project_Files(benchmark::State& state) {
    const zr9::Project_Files files = zr9::Project_Files::In_Folder(Project_Folder());
    // The texts are read before the timed loop, so only the quick look is measured, not reading
    // from disk.
    std::vector<std::string> texts;
    for (const auto& file : {files.ParGen_File, files.OPC_UA_Server_File,
                             files.J1939_Rec_Frames_File, files.J1939_Send_Frames_File})
        texts.push_back(zr9::Read_Whole_File(file).value());
    for (auto _ : state)
        for (const std::string& text : texts)
            if (zr9::Plain_Shallow_Tree(text) == nullptr)
                state.SkipWithError("the quick look is unsure of a file of the program's own");
    // Reports throughput as iterations times the total size of the four texts. For example, 1000
    // iterations over texts of 200000 bytes in all give 200000000 bytes. Indexing 0 to 3 holds
    // because exactly four texts were pushed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(texts[0].size() + texts[1].size() +
                                                 texts[2].size() + texts[3].size()));
}
BENCHMARK(BM_Quick_Look_Project_Files)->Unit(benchmark::kMicrosecond);

void BM_Pugixml_Load_Files(benchmark::State& state) {
    const zr9::Project_Files files = zr9::Project_Files::In_Folder(Project_Folder());
    for (auto _ : state) {
        for (const auto& file : {files.ParGen_File, files.OPC_UA_Server_File,
                                 files.J1939_Rec_Frames_File, files.J1939_Send_Frames_File}) {
            // A fresh document per file means each load starts empty, and its destruction is timed
            // too.
            pugi::xml_document document;
            if (!document.load_file(file.c_str()))
                state.SkipWithError("pugixml refused a file");
            benchmark::DoNotOptimize(document);
        }
    }
}
BENCHMARK(BM_Pugixml_Load_Files)->Unit(benchmark::kMicrosecond);

void BM_Build_Image(benchmark::State& state) {
    const zr9::Project_Files files = zr9::Project_Files::In_Folder(Project_Folder());
    for (auto _ : state) {
        // Build_Image is given only the file paths and reads the files itself, so this time
        // includes every parse.
        auto image = zr9::Build_Image(files);
        if (!image)
            state.SkipWithError(image.error().Describe().c_str());
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_Build_Image)->Unit(benchmark::kMicrosecond);

void BM_Build_And_Write_Banks(benchmark::State& state) {
    const std::filesystem::path folder = Project_Folder();
    const zr9::Project_Files files = zr9::Project_Files::In_Folder(folder);
    for (auto _ : state) {
        auto image = zr9::Build_Image(files);
        // The short-circuit skips writing when the build failed. Banks are written into the
        // project folder itself, overwriting the previous iteration's files.
        if (!image || !zr9::Write_Bank_Files(folder, *image))
            state.SkipWithError("build or write failed");
    }
}
BENCHMARK(BM_Build_And_Write_Banks)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
