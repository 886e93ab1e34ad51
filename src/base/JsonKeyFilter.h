#pragma once

// Parsing that keeps only the object members a reader looks for. A member
// whose key is not in `keys` is read past while parsing: nothing of it is
// built, and it counts against no limit, so a small file cannot make the
// reader build a large value nobody reads. The members of an object held
// under a key of `dataMaps` are all kept, since their keys are data (frame
// numbers, colour indices, names) rather than field names; objects inside
// them are filtered again. With `rootKeys`, the outermost object keeps only
// the members named there: a record's own fields, where `keys` holds the
// names of every record nested in it.

#include "base/Json.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_set>

namespace ferno {

struct JsonKeyFilter {
    std::unordered_set<std::string_view> keys;
    std::unordered_set<std::string_view> dataMaps;
    const std::unordered_set<std::string_view>* rootKeys = nullptr;
};

// As parseJson, with the filter's members alone built and counted. The
// filter must outlive the call.
Json parseJsonKeeping(std::string_view text, const JsonKeyFilter& filter, const JsonLimits& limits = {});

// The same; on a syntax error, `syntaxByte` learns how many characters the
// parser had read when it stopped (what its message's line and column tell).
Json parseJsonKeeping(
    std::string_view text, const JsonKeyFilter& filter, const JsonLimits& limits, std::size_t& syntaxByte);

// As parseJsonKeeping for a text that is one array, handing each element to
// `each` as soon as it is whole and dropping it after: a long list is read
// holding one element at a time. The values of the whole text count toward
// the limit of values, as for parseJsonKeeping; the limit of bytes holds the
// element being built (and the array) alone. A text that is not an array throws JsonError before
// anything is built; so does whatever `each` throws, after the elements
// before it.
void parseJsonArrayKeeping(std::string_view text, const JsonKeyFilter& filter, const JsonLimits& limits,
    const std::function<void(Json& element, std::size_t index)>& each);

} // namespace ferno
