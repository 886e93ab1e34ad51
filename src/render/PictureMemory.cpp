/*
 * Turns the two exceptions that mean missing memory into a false result, lets others through to
 * the caller, and words the message for such a canvas.
 */
#include "render/PictureMemory.h"

#include <new>
#include <stdexcept>

namespace ferno {

bool withinPictureMemory(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return false;
}

std::string pictureWithoutMemoryMessage(int width, int height)
{
    return "This artwork is too large to show: there is not enough free memory for its " + std::to_string(width)
        + " × " + std::to_string(height) + " canvas.";
}

} // namespace ferno
