#pragma once

// The desktop Trash through Qt (the freedesktop.org trash folder on Linux).

#include "libraries/Trash.h"

namespace ferno {

class QtTrash final : public Trash {
public:
    bool moveToTrash(const std::filesystem::path& file) override;
};

} // namespace ferno
