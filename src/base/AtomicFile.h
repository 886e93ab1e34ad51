#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes a file whole: a temporary file in the same folder, flushed to disk,
// then renamed over the target. On any failure the old file is untouched, the
// temporary file is removed, and FileWriteError says what went wrong.
// A symbolic link is followed (its target is replaced); a target that is not
// a regular file (a folder, device or pipe) is refused.
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void writeFileAtomically(const std::filesystem::path& path, std::string_view text);

// The same with the bytes given a piece at a time, so that they are never
// held whole: the temporary file takes each piece as it comes, commit()
// flushes it and renames it over the target. A writer that ends without
// commit() (a failure while the bytes were being made) removes its
// temporary file and leaves the target as it was. May move between threads.
class AtomicFileWriter {
public:
    // Refuses a target that is not a regular file and makes the temporary
    // file; throws FileWriteError.
    explicit AtomicFileWriter(const std::filesystem::path& path);
    ~AtomicFileWriter();
    AtomicFileWriter(AtomicFileWriter&&) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&&) noexcept;

    void write(std::span<const std::uint8_t> bytes);
    void commit();

private:
    struct Temporary;
    std::unique_ptr<Temporary> temporary_;
};

// A temporary file of ours this much older than the newest write is left over
// from a save that was killed; writeFileAtomically removes such files from the
// folder it writes in after each successful write.
inline constexpr std::chrono::hours staleTemporaryFileAge {24};

// Removes, from `folder` only, the regular files named as writeFileAtomically
// names its temporaries (".<name>.tmp-" and six letters or digits) whose last
// write is at least staleTemporaryFileAge before `now`. Never throws: what
// cannot be removed stays.
void removeStaleTemporaryFiles(const std::filesystem::path& folder, std::filesystem::file_time_type now);

// Reads a whole file; throws FileWriteError's sibling std::runtime_error on failure.
std::string readFile(const std::filesystem::path& path);
// Reads a whole file straight into one buffer of its size, in steps of some
// megabytes; `step`, when given, hears the bytes read and the file's size
// after each and may throw to stop. A file that shrinks while read is read
// as far as it goes. Throws std::runtime_error when it cannot be read, or
// std::bad_alloc when its size does not fit in memory.
std::vector<std::uint8_t> readFileBytes(
    const std::filesystem::path& path, const std::function<void(std::uint64_t, std::uint64_t)>& step = {});

} // namespace ferno
