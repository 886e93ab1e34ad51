/*
 * Runs the command that turns an artwork's colours into a library palette, once on an artwork with
 * more colours than the cap and once on a blank one. Each case puts a session into a FocusHolder,
 * runs the command on the holder and reads the outcome from that session's palette library.
 */
#include "EditorTestSupport.h"

#include "editor/CommandFrame.h"
#include "editor/DockedPanelActions.h"
#include "editor/FocusHolder.h"
#include "shell/PaletteLibrary.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;

TEST(DockedPanelActions, CreatePaletteFromDocumentKeepsAtMost2048ColoursAsTheActivePalette)
{
    EditorTestEnvironment env;
    auto session = env.makeSession(100, 50);
    env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    FocusHolder holder(*env.documents.settings, env.documents.scheduler, env.center());
    holder.setState(session);

    // 5000 distinct opaque colours.
    FernoFileDocument document = holder.document();
    // These references point into the local document, so the session sees the painted pixels only
    // after setDocument.
    Artwork& artwork = document.artwork;
    Trace& trace = artwork.frames[0].traces[artwork.layers[0].id];
    trace.image = PixelBuffer(100, 50);
    // Red and green together hold i, so no colour repeats: i = 4999 goes to pixel (99, 49) with
    // red 135 and green 19.
    for (int i = 0; i < 5000; ++i)
        trace.image.writePixel(i % 100, i / 100, PixelColor {std::uint8_t(i & 0xFF), std::uint8_t(i >> 8), 7, 255});
    holder.setDocument(document);

    createPaletteFromDocument(holder);
    PaletteLibrary& palettes = session->palettes();
    const std::optional<Palette> active = palettes.activePalette();
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->name, "Artwork Colors");
    EXPECT_EQ(active->colors.size(), 2048u); // the artwork-colour scan stops there
    EXPECT_NE(active->id, PaletteLibrary::documentPaletteID);
    EXPECT_EQ(active->colors.front(), palettes.documentPalette()->colors.front());

    // Without colours there is no document palette, so nothing is added.
    EditorTestEnvironment blankEnv;
    auto blank = blankEnv.makeSession(4, 4);
    FocusHolder blankHolder(*blankEnv.documents.settings, blankEnv.documents.scheduler, blankEnv.center());
    blankHolder.setState(blank);
    // Counted beforehand, so the check holds whatever palettes a new session starts with.
    const std::size_t before = blank->palettes().palettes().size();
    createPaletteFromDocument(blankHolder);
    EXPECT_EQ(blank->palettes().palettes().size(), before);
}

} // namespace
} // namespace ferno
