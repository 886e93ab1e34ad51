#pragma once

// The member names of an artwork file's records. Members with other names
// are passed over while the records are parsed, so a small file cannot make
// the reader build a large value nobody reads.

#include "base/JsonKeyFilter.h"


namespace ferno::artworkFileFormat {

const JsonKeyFilter& recordJsonKeys();
// The same for a layer record: its own members are its fields alone.
const JsonKeyFilter& layerRecordJsonKeys();
// The same for a cel record and a tileset record.
const JsonKeyFilter& celRecordJsonKeys();
const JsonKeyFilter& tilesetRecordJsonKeys();
// The same for the other records.
enum class OwnRecord { frame, palette, cycle, cutout, audioTrack };
const JsonKeyFilter& recordJsonKeys(OwnRecord record);
// The metadata chunk's list of slices: nothing but their members.
const JsonKeyFilter& metadataJsonKeys();

} // namespace ferno::artworkFileFormat
