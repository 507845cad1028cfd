#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "../../fuzz/FuzzTargets.h"

namespace pelwick::fuzz {

// Test names and messages show the target by its name.
void PrintTo(const CFuzzTarget& target, std::ostream* pStream) { *pStream << target.strName; }

namespace {

namespace fs = std::filesystem;

// The regular files of a folder in name order; none when it does not exist.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) return files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

class FuzzRegressionReplay : public ::testing::TestWithParam<CFuzzTarget> {
protected:
    static fs::path Folder(const char* pszKind) {
        return fs::path(PELWICK_FUZZ_DIR) / pszKind / std::string(GetParam().strName);
    }

    static void ReplayEach(const std::vector<fs::path>& files) {
        for (const fs::path& file : files) {
            const std::vector<std::uint8_t> input = ReadBytes(file);
            EXPECT_NO_THROW(GetParam().pEntry(input.data(), input.size())) << file;
        }
    }
};

// What the fuzzer starts from keeps every property, and so does every input
// that once broke one; a memory fault shows under the sanitizer builds.
TEST_P(FuzzRegressionReplay, SeedsAndRegressionsKeepEveryProperty) {
    const std::vector<fs::path> seeds = FilesIn(Folder("corpus"));
    ASSERT_FALSE(seeds.empty()) << "no seeds in " << Folder("corpus");
    ReplayEach(seeds);
    ReplayEach(FilesIn(Folder("regressions")));
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionReplay,
                         ::testing::ValuesIn(FuzzTargets().begin(), FuzzTargets().end()),
                         [](const ::testing::TestParamInfo<CFuzzTarget>& info) {
                             return std::string(info.param.strName);
                         });

}  // namespace
}  // namespace pelwick::fuzz
