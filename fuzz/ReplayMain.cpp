// Runs a fuzz target over the inputs given on the command line: every file
// under a folder, or a file itself. Used by the normal test run, so a path
// that holds no input fails: a replay that passes empty would hide a corpus
// moved or misnamed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool replayFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER-OR-FILE...\n", argv[0]);
        return 2;
    }
    int count = 0;
    LLVMFuzzerTestOneInput(nullptr, 0);
    for (int i = 1; i < argc; ++i) {
        const fs::path given = argv[i];
        std::error_code error;
        int here = 0;
        if (fs::is_directory(given, error)) {
            for (const auto& entry : fs::recursive_directory_iterator(given, error)) {
                if (!entry.is_regular_file()) continue;
                if (!replayFile(entry.path())) {
                    std::fprintf(stderr, "replay: %s could not be read\n", entry.path().c_str());
                    return 1;
                }
                ++here;
            }
        } else if (fs::is_regular_file(given, error)) {
            if (!replayFile(given)) {
                std::fprintf(stderr, "replay: %s could not be read\n", given.c_str());
                return 1;
            }
            here = 1;
        }
        if (here == 0) {
            std::fprintf(stderr, "replay: %s holds no input (%s)\n", given.c_str(),
                fs::exists(given, error) ? "no file in it" : "no such file or folder");
            return 1;
        }
        count += here;
    }
    std::printf("replayed %d inputs\n", count);
    return 0;
}
