// The stored names of export modes and formats, and the format a chosen
// file's type asks for.

#include "export/ExportRequest.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Checks the stored names of modes and formats in both directions, and how a path's extension
// picks a format within a mode. The first test also pins some spellings, because a round trip
// alone would still pass if a name changed on both sides.
TEST(ExportFormatNames, RawValuesRoundTripAndMatchOnlyExactly)
{
    for (ExportMode m :
        {ExportMode::currentFrame, ExportMode::animation, ExportMode::frameSequence, ExportMode::spriteSheet})
        EXPECT_EQ(exportModeFromRawValue(rawValue(m)), m) << rawValue(m);
    for (ExportFormat f : {ExportFormat::png, ExportFormat::jpeg, ExportFormat::bmp, ExportFormat::apng,
             ExportFormat::gif, ExportFormat::webp, ExportFormat::mp4})
        EXPECT_EQ(exportFormatFromRawValue(rawValue(f)), f) << rawValue(f);
    EXPECT_EQ(rawValue(ExportMode::frameSequence), "Frames");
    EXPECT_EQ(rawValue(ExportMode::spriteSheet), "Sheet");
    EXPECT_EQ(rawValue(ExportFormat::webp), "WebP");
    EXPECT_EQ(rawValue(ExportFormat::mp4), "MP4");
    for (const char* text : {"frame", "FRAME", "Frame ", "", "currentFrame", "Sprite Sheet"})
        EXPECT_FALSE(exportModeFromRawValue(text)) << text;
    // Case and spaces count, and a file extension such as JPG is not a stored name.
    for (const char* text : {"gif", "Gif", "WEBP", "webp", "mp4", "JPG", " PNG", ""})
        EXPECT_FALSE(exportFormatFromRawValue(text)) << text;
}

TEST(ExportFormatNames, MoviesAreAnAnimationsFileType)
{
    EXPECT_EQ(exportExtensions(ExportMode::animation).back(), "mp4");
    // Unlike stored names, extensions match in any case.
    EXPECT_EQ(exportFormatForPath(ExportMode::animation, "/x/Walk.MP4"), ExportFormat::mp4);
    // The mode limits the choice: the same mp4 path gives no format for a single frame.
    EXPECT_FALSE(exportFormatForPath(ExportMode::currentFrame, "/x/walk.mp4"));
    EXPECT_FALSE(exportFormatForPath(ExportMode::animation, "/x/walk.mov"));
    const auto request = defaultExportRequest(ExportMode::animation, "/x/walk.mp4");
    // The request is optional, so it must be present before the fields are read.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->format, ExportFormat::mp4);
    EXPECT_TRUE(request->includeAudio);
}

} // namespace
} // namespace ferno
