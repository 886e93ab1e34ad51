#pragma once

// Shared helpers of the library tests: a fresh folder per test, small file
// writers and a hand-made GIMP brush.

#include "libraries/Trash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace ferno::librarytest {

namespace fs = std::filesystem;

// A fresh, empty folder removed again at the end of the test.
struct TempFolder {
    fs::path path;
    TempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = fs::temp_directory_path()
            / ("ferno-lib-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code error;
        fs::remove_all(path, error);
    }
    fs::path operator/(std::string_view name) const { return path / name; }
};

inline void writeBytes(const fs::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}
inline void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes)
{
    writeBytes(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
inline std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline std::vector<std::string> fileNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A GIMP brush: the 28-byte header (plus name bytes), then the pixels.
struct Gbr {
    std::uint32_t headerSize = 28;
    std::uint32_t version = 2;
    std::uint32_t width = 2;
    std::uint32_t height = 2;
    std::uint32_t depth = 1;
    std::string magic = "GIMP";
    std::string name;
    std::vector<std::uint8_t> pixels;

    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> out;
        const auto u32 = [&](std::uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
        };
        u32(headerSize);
        u32(version);
        u32(width);
        u32(height);
        u32(depth);
        out.insert(out.end(), magic.begin(), magic.end());
        u32(0); // spacing
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
};

// Records what would have gone to the Trash, and removes it.
struct RecordingTrash : Trash {
    std::vector<fs::path> moved;
    bool moveToTrash(const fs::path& file) override
    {
        moved.push_back(file);
        std::error_code error;
        return fs::remove(file, error);
    }
};

} // namespace ferno::librarytest
