#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ferno {

class NotificationCenter;
class Scheduler;

// Files asked to open (command line, a second launch). Requests that arrive
// before launching has finished wait, and are handed to the windows a
// moment after it, in the order they came; later ones go at once. Each file
// is posted as "openDocumentInTab" with its path under "path".
class PendingOpens {
public:
    static constexpr const char* openNotification = "openDocumentInTab";

    PendingOpens(NotificationCenter& center, Scheduler& scheduler);
    ~PendingOpens();

    void request(const std::vector<std::string>& paths);
    void finishLaunching();
    bool launched() const { return launched_; }

private:
    void post(const std::vector<std::string>& paths);

    NotificationCenter& center_;
    Scheduler& scheduler_;
    std::vector<std::string> pending_;
    bool launched_ = false;
    std::uint64_t flushTask_ = 0;
};

} // namespace ferno
