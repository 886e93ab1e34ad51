#pragma once

#include "formats/FernoFileDocument.h"
#include "formats/ReadingCancelled.h"

#include <functional>
#include <string>
#include <vector>

namespace ferno {

// FernoFileDocument::readDocumentFile, with `cancelled` looked at as the
// program's own artwork file reader goes (from the calling thread): once it
// says so the read ends with ReadingCancelled. A codec given in the services
// is used as it is. What the program's reader left out of the document for
// not reading it (a damaged slice), a line each naming it, goes to `unread`.
FernoFileDocument readDocumentFileUnlessCancelled(std::span<const std::uint8_t> bytes, const DocumentServices& services,
    const std::function<bool()>& cancelled, std::vector<std::string>* unread = nullptr);

} // namespace ferno
