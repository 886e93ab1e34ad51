/*
 * Gets an encoder's output size by running it on a randomly named file in the system's temporary
 * directory.
 */
#include "export/MeasuredFile.h"

#include "base/Uuid.h"

namespace ferno {

std::optional<std::uint64_t> bytesWrittenThrough(
    const std::string& extension, const std::function<bool(const std::filesystem::path&)>& write)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path()
        / ("Ferno-Estimate-" + Uuid::random().toString().substr(0, 8) + "." + extension);
    // Removal sits in a destructor so that it also happens when write throws, and the error_code
    // form keeps it from throwing during that unwinding.
    struct Removed {
        std::filesystem::path path;
        ~Removed()
        {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } removed {file};
    if (!write(file)) return std::nullopt;
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? std::nullopt : std::optional<std::uint64_t>(size);
}

} // namespace ferno
