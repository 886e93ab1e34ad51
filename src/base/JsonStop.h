#pragma once

// A way to end the JSON parses of one thread early: while a JsonStopWhen
// lives, every parse on its thread looks at its check every few thousand
// values (of the members read past too) and, once the check says so, ends
// with JsonError (parsingStoppedMessage). A reader whose result is no longer
// wanted (cancelled, or failed elsewhere) so stops within moments.

#include <functional>

namespace ferno {

inline constexpr const char* parsingStoppedMessage = "JSON parsing stopped";

class JsonStopWhen {
public:
    // The check must outlive the guard. Guards nest; the inner one holds.
    explicit JsonStopWhen(const std::function<bool()>& stop);
    ~JsonStopWhen();
    JsonStopWhen(const JsonStopWhen&) = delete;
    JsonStopWhen& operator=(const JsonStopWhen&) = delete;

    // The check of this thread's innermost guard, or null.
    static const std::function<bool()>* current();

private:
    const std::function<bool()>* outer_;
};

} // namespace ferno
