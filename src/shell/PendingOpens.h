#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ferno {

class NotificationCenter;
class Scheduler;

// Files asked to open (command line, a second launch). Requests that arrive
// before launching has finished wait, and are handed to the windows a
// moment after it, in the order they came; later ones go at once. Each file
// is posted as "openDocumentInTab" with its path under "path".
//
// A request comes from another process: each file of it is posted once
// (however often it is named), and at most maxFilesPerRequest of them; the
// rest are told to `tell`.
class PendingOpens {
public:
    static constexpr const char* openNotification = "openDocumentInTab";

    static constexpr std::size_t maxFilesPerRequest = 32;

    PendingOpens(NotificationCenter& center, Scheduler& scheduler);

    // Why a request opened fewer files than it named.
    std::function<void(const std::string& message)> tell;
    ~PendingOpens();

    void request(const std::vector<std::string>& paths);
    void finishLaunching();
    bool launched() const { return launched_; }

private:
    void post(const std::vector<std::string>& paths);
    // The request's distinct files, at most maxFilesPerRequest; tells of the rest.
    std::vector<std::string> bounded(const std::vector<std::string>& paths);

    NotificationCenter& center_;
    Scheduler& scheduler_;
    std::vector<std::string> pending_;
    bool launched_ = false;
    std::uint64_t flushTask_ = 0;
};

} // namespace ferno
