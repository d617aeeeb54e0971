// The case files of a data-driven test suite: every file with one extension
// below a folder, and the test name each case gets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra::test {

// The files below `root` ending in `extension`, as paths relative to it
// ("feature/case.ext"), sorted.
inline std::vector<std::string> caseFiles(const std::filesystem::path& root, std::string_view extension) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == extension)
            out.push_back(std::filesystem::relative(e.path(), root).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

// A case's test name: its path without the extension, every character other
// than a letter or digit as "_".
inline std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string s = info.param.substr(0, info.param.rfind('.'));
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

}  // namespace tallyra::test
