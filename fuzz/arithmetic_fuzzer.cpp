// Arithmetic expressions and the input filter on untrusted text.
#include "kit/ArithmeticExpression.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)ferno::evaluateArithmeticExpression(text);
    const std::string kept = ferno::filterArithmeticInput(text);
    // What the filter keeps is the alphabet and nothing else, and filtering
    // it again changes nothing.
    for (const char c : kept)
        if (!ferno::isArithmeticInputCharacter(static_cast<unsigned char>(c))) std::abort();
    if (ferno::filterArithmeticInput(kept) != kept) std::abort();
    (void)ferno::evaluateArithmeticExpression(kept);
    return 0;
}
