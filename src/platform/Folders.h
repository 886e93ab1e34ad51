#pragma once

#include <filesystem>

namespace ferno::folders {

// The program's folders, each with a "Ferno" sub-folder:
//   application support: $FERNO_DATA_HOME, else $XDG_DATA_HOME/Ferno, else ~/.local/share/Ferno
//   caches:              $FERNO_CACHE_HOME, else $XDG_CACHE_HOME/Ferno, else ~/.cache/Ferno
//   preferences:         $FERNO_CONFIG_HOME, else $XDG_CONFIG_HOME/Ferno, else ~/.config/Ferno
// The FERNO_ variables let tests point them at a temporary folder.
// Nothing is created on disk; callers create what they write into.
// The user's home folder: $HOME, else the password entry's.
std::filesystem::path home();
std::filesystem::path applicationSupport();
std::filesystem::path caches();
std::filesystem::path config();

} // namespace ferno::folders
