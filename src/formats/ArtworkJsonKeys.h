#pragma once

// The member names of an artwork file's records. Members with other names
// are passed over while the records are parsed, so a small file cannot make
// the reader build a large value nobody reads.

#include "base/JsonKeyFilter.h"


namespace ferno::artworkFileFormat {

const JsonKeyFilter& recordJsonKeys();
// The same for a layer record: its own members are its fields alone.
const JsonKeyFilter& layerRecordJsonKeys();

} // namespace ferno::artworkFileFormat
