/*
 * Walks the registry's states in id order and returns the first whose file matches, trying file
 * identity first and comparing resolved paths after that.
 */
#include "documents/OpenDocumentLookup.h"

#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"

#include <system_error>

namespace ferno {

namespace {

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code error;
    // With an error code, a path that does not exist gives false here instead of throwing, and the
    // name comparison below decides.
    if (std::filesystem::equivalent(a, b, error)) return true;
    // A file that is gone (or unreadable) can still be named the same way.
    const auto left = std::filesystem::weakly_canonical(a, error);
    // Without a resolved path only the spelling is compared, so "a/./b" still matches "a/b".
    if (error) return a.lexically_normal() == b.lexically_normal();
    const auto right = std::filesystem::weakly_canonical(b, error);
    if (error) return a.lexically_normal() == b.lexically_normal();
    return left == right;
}

} // namespace

std::optional<Uuid> openDocumentForFile(const DocumentStateRegistry& registry, const std::filesystem::path& file)
{
    // A document with no file yet is skipped and never matches.
    for (const auto& [id, state] : registry.states())
        if (state && state->fileURL() && sameFile(*state->fileURL(), file)) return id;
    return std::nullopt;
}

} // namespace ferno
