// The name a save panel writes: the export's format picks the extension,
// whatever extension was typed.

#include "shell/FilePorts.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

TEST(SavedFileName, TheRequestedExtensionWinsOverATypedFormatsAndIsAddedOtherwise)
{
    FilePanelRequest gif;
    gif.kind = FilePanelRequest::Kind::save;
    gif.extensions = {"gif"};
    FilePanelRequest jpeg = gif;
    jpeg.extensions = {"jpg", "jpeg"};
    struct Case {
        const FilePanelRequest& request;
        const char* typed;
        const char* written;
    };
    const Case cases[] = {
        {gif, "b.gif", "b.gif"},
        {gif, "B.GIF", "B.GIF"}, // the same files in capitals
        {gif, "b.mp4", "b.gif"}, // another format's extension is a slip
        {gif, "b.PNG", "b.gif"},
        {gif, "b", "b.gif"},
        {gif, "walk.v2", "walk.v2.gif"}, // a dot of the name stays
        {gif, ".gif", ".gif.gif"}, // a hidden file's name, not an extension
        {gif, "b.", "b..gif"},
        {jpeg, "b.jpeg", "b.jpeg"},
        {jpeg, "b.webp", "b.jpg"},
    };
    for (const Case& c : cases) EXPECT_EQ(savedFileName(c.request, c.typed), c.written) << c.typed;

    FilePanelRequest any = gif;
    any.extensions.clear();
    EXPECT_EQ(savedFileName(any, "b.mp4"), "b.mp4");
}

} // namespace
} // namespace ferno
