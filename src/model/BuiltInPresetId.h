#pragma once

// Ids of the built-in presets: name-based, so a favourite or a stored brush
// slot that names a built-in still finds it after the program restarts.

#include "base/Uuid.h"
#include "platform/Digest.h"

#include <string>
#include <string_view>

namespace ferno {

// The namespace of every built-in preset id (a fixed random id of ours).
inline constexpr Uuid builtInPresetNamespace {Uuid::Bytes {0x67, 0xDA, 0xE4, 0x97, 0x9F, 0xEB, 0x40, 0xAA, 0x84, 0x51,
    0xE2, 0x7B, 0x29, 0xE3, 0x82, 0xC3}};

// kind is the library ("brush", "dither", "gradient"), name the preset's.
inline Uuid builtInPresetId(std::string_view kind, std::string_view name)
{
    std::string key(kind);
    key += '/';
    key += name;
    return digest::nameBasedUuid(builtInPresetNamespace, key);
}

} // namespace ferno
