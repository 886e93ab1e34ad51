/*
 * Saves a file by filling a temporary one in the target's folder and renaming it over the target,
 * and reads whole files back. An AtomicFileWriter checks the target, makes the temporary and sets
 * its mode when constructed, takes bytes through write() and finishes with a single commit(). The
 * Temporary it owns removes the file on disk when destroyed, unless the rename went through, so a
 * thrown error needs no other cleanup. A successful commit then sweeps the folder for old
 * temporaries, recognised by the name pattern used to create them.
 */
#include "base/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ferno {

namespace {

std::string describe(const std::string& what, const std::filesystem::path& path, int err)
{
    return what + " \"" + path.string() + "\": " + std::strerror(err);
}

constexpr std::string_view temporaryMark = ".tmp-";
constexpr std::size_t temporarySuffixLength = 6; // what mkstemp fills in

// For "a.txt" this gives ".a.txt.tmp-XXXXXX"; mkstemp requires the six X at the very end. Keep the
// pattern in step with isOurTemporaryName(), or leftovers are no longer found.
std::string temporaryName(const std::filesystem::path& target)
{
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += temporaryMark;
    hidden.append(temporarySuffixLength, 'X');
    return hidden;
}

// ".<name>.tmp-" and six letters or digits: a temporary file of ours.
bool isOurTemporaryName(const std::string& name)
{
    const std::size_t tail = temporaryMark.size() + temporarySuffixLength;
    // The tail is 5 + 6 = 11 characters, so the shortest match has 13: the dot, a name of one
    // character and the tail.
    if (name.size() < 2 + tail || name[0] != '.') return false;
    if (name.compare(name.size() - tail, temporaryMark.size(), temporaryMark) != 0) return false;
    for (std::size_t i = name.size() - temporarySuffixLength; i < name.size(); ++i) {
        const char c = name[i];
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

class TempFile {
public:
    explicit TempFile(const std::filesystem::path& target)
    {
        // The temporary must share the target's folder because rename() cannot cross file systems.
        // A bare file name has no parent path and means the current folder.
        const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
        name_ = (folder / temporaryName(target)).string();
        // mkstemp writes the letters it chose into name_, which from here on is the real path to
        // rename or unlink.
        fd_ = ::mkstemp(name_.data());
        if (fd_ < 0) throw FileWriteError(describe("Cannot create a temporary file beside", target, errno));
    }
    ~TempFile()
    {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(name_.c_str());
    }
    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    void closeFile(const std::filesystem::path& target)
    {
        const int fd = fd_;
        // Forgotten before the close, so that when close() fails and this throws, the destructor
        // does not close the same number again, which might by then belong to another file.
        fd_ = -1;
        if (::close(fd) != 0) throw FileWriteError(describe("Cannot write", target, errno));
    }
    void markCommitted() { committed_ = true; }

private:
    std::string name_;
    int fd_ = -1;
    bool committed_ = false;
};

} // namespace

void removeStaleTemporaryFiles(const std::filesystem::path& folder, std::filesystem::file_time_type now)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& candidate = it->path();
        if (!isOurTemporaryName(candidate.filename().string())) continue;
        std::error_code entryError;
        // symlink_status looks at the entry itself, so a link with a matching name is left alone.
        if (!fs::is_regular_file(fs::symlink_status(candidate, entryError)) || entryError) continue;
        const auto written = fs::last_write_time(candidate, entryError);
        // A file exactly 24 hours old is removed; one dated later than `now` gives a negative age
        // and stays.
        if (entryError || now - written < staleTemporaryFileAge) continue;
        fs::remove(candidate, entryError);
    }
}

struct AtomicFileWriter::Temporary {
    std::filesystem::path path; // the target, a symbolic link resolved
    TempFile file;
    explicit Temporary(const std::filesystem::path& target)
        : path(target)
        , file(target)
    {
    }
};

namespace {

std::filesystem::path replaceableTarget(const std::filesystem::path& requested)
{
    // Replace what a symbolic link points at, not the link itself.
    std::error_code ec;
    std::filesystem::path path = requested;
    if (std::filesystem::is_symlink(requested, ec)) {
        path = std::filesystem::weakly_canonical(requested, ec);
        if (ec) throw FileWriteError(describe("Cannot resolve", requested, ec.value()));
    }
    // Devices, pipes and folders cannot be replaced by a rename.
    const auto status = std::filesystem::status(path, ec);
    // A target that does not exist yet passes, since a save may create it.
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw FileWriteError("Cannot replace \"" + path.string() + "\": it is not a regular file");
    return path;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& requested)
    : temporary_(std::make_unique<Temporary>(replaceableTarget(requested)))
{
    // Keep the permissions of a file being replaced; new files follow the umask.
    struct stat existing {};
    mode_t mode;
    if (::stat(temporary_->path.c_str(), &existing) == 0) {
        // Keeps the permission bits, with set-id and sticky, and drops the file type. An explicit
        // mode is needed because mkstemp creates its file for the owner alone.
        mode = existing.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // a new file 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(temporary_->file.fd(), mode);
}

AtomicFileWriter::~AtomicFileWriter() = default;
AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&&) noexcept = default;
AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&&) noexcept = default;

void AtomicFileWriter::write(std::span<const std::uint8_t> bytes)
{
    if (!temporary_) throw std::logic_error("an atomic file written after its commit");
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write() may take fewer bytes than offered, so each round goes on from what was accepted;
        // an interrupted call is simply repeated.
        const ssize_t n = ::write(temporary_->file.fd(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileWriteError(describe("Cannot write", temporary_->path, errno));
        }
        written += static_cast<std::size_t>(n);
    }
}

void AtomicFileWriter::commit()
{
    if (!temporary_) throw std::logic_error("an atomic file committed twice");
    // Moved into a local, so the writer is spent even if a step below throws; leaving the scope
    // then removes the temporary.
    const std::unique_ptr<Temporary> done = std::move(temporary_);
    const std::filesystem::path& path = done->path;
    TempFile& temp = done->file;
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file. Closing is checked too, as some file systems report write errors only then.
    if (::fsync(temp.fd()) != 0) throw FileWriteError(describe("Cannot write", path, errno));
    temp.closeFile(path);
    if (::rename(temp.name().c_str(), path.c_str()) != 0) throw FileWriteError(describe("Cannot replace", path, errno));
    temp.markCommitted();

    // A save killed half way leaves its temporary file behind; the next save in
    // the same folder sweeps up old ones. The new file's time is the file
    // system's own "now", so clocks of other machines (a network share) agree.
    std::error_code timeError;
    const auto now = std::filesystem::last_write_time(path, timeError);
    if (!timeError) removeStaleTemporaryFiles(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."), now);
}

void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    AtomicFileWriter writer(path);
    writer.write(bytes);
    writer.commit();
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view text)
{
    writeFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open \"" + path.string() + "\"");
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("Cannot read \"" + path.string() + "\"");
    return data;
}

std::vector<std::uint8_t> readFileBytes(
    const std::filesystem::path& path, const std::function<void(std::uint64_t, std::uint64_t)>& step)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open \"" + path.string() + "\"");
    std::error_code error;
    // The size is taken once: bytes added to the file later are not read. An empty file skips the
    // loop, and `step` is not called.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw std::runtime_error("Cannot read \"" + path.string() + "\"");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // 8 MiB at a time, so a 20 MiB file reports 8, 16 and then 20 MiB.
    constexpr std::size_t chunk = std::size_t(8) << 20;
    std::size_t done = 0;
    while (done < bytes.size()) {
        in.read(reinterpret_cast<char*>(bytes.data() + done),
            static_cast<std::streamsize>(std::min(chunk, bytes.size() - done)));
        const auto got = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
        if (in.bad()) throw std::runtime_error("Cannot read \"" + path.string() + "\"");
        done += got;
        if (step && got != 0) step(done, bytes.size());
        // A short read sets the stream's fail state, but its bytes are already counted in `done`.
        if (got == 0 || !in) break;
    }
    // Cuts off the zero-filled rest when the file turned out shorter than its size said.
    bytes.resize(done);
    return bytes;
}

} // namespace ferno
