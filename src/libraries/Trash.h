#pragma once

// Moves a file to the user's Trash, where it can be restored from. The
// program's implementation uses the desktop's trash folder; tests record.

#include <filesystem>

namespace ferno {

class Trash {
public:
    virtual ~Trash() = default;
    // False when the file could not be moved (it then stays where it is).
    virtual bool moveToTrash(const std::filesystem::path& file) = 0;
};

} // namespace ferno
