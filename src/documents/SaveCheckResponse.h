#pragma once

namespace ferno {

// The answer to the "Unsaved Changes" prompt, shared by the close and quit
// rules and the prompt itself.
enum class SaveCheckResponse { save, discard, cancel };

} // namespace ferno
