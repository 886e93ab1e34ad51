#pragma once

// Finding the open document that already holds a file, so opening that file
// again shows its tab instead of making a second document that could save
// over the first.

#include "base/Uuid.h"

#include <filesystem>
#include <optional>

namespace ferno {

class DocumentStateRegistry;

// The id of an open document whose file is `file` (the same file by path or
// by identity, so another spelling of the path or a link to it is found too);
// none when no open document holds it.
std::optional<Uuid> openDocumentForFile(const DocumentStateRegistry& registry, const std::filesystem::path& file);

} // namespace ferno
