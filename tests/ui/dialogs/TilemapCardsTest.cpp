// The tilemap and sprite-sheet cards in a window's card host: titles and
// buttons by mode, the confirm button following the fields while the card
// is open, and the actions behind the buttons.

#include "editor/EditorTestSupport.h"
#include "support/QtTestApp.h"

#include "commands/TilemapCommandRoutes.h"
#include "documents/CommandNames.h"
#include "ui/dialogs/TilemapCards.h"
#include "ui/kit/DialogButton.h"
#include "ui/window/CardHost.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// A session, a plain window and the card host over them, with the tilemap commands and cards
// installed. Members are built in the order declared: the application before the widget, `env`
// before the session it makes, and the host last because it is given the session's dialogs and the
// window.
struct CardWindow {
    QApplication& app = test::qtApp(); // before any widget
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    QWidget window;
    std::unique_ptr<CardHost> host;

    CardWindow(int w, int h, SpriteSheetImportEngine engine = {})
        : session(env.makeSession(w, h))
    {
        env.focused = session->id();
        registerTilemapCommands(env.routes, engine);
        window.resize(900, 700);
        window.show();
        host = std::make_unique<CardHost>(session->dialogs(), *session->services().scheduler, &window);
        installTilemapCards(*host, *session, engine);
    }
    // The host goes first, while the window and session it was given still exist. Deferred deletes
    // are then delivered at once, so no widget waiting for deletion outlives this fixture into the
    // next test.
    ~CardWindow()
    {
        host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    DialogState& dialogs() const { return session->dialogs(); }
    const Artwork& art() const { return session->document().document().artwork; }
    // Needs an open card: `host->dialog()` is used without a null check, here and in label().
    QString title() const
    {
        auto* label = host->dialog()->header()->findChild<QLabel*>(QStringLiteral("title"));
        return label ? label->text() : QString();
    }
    // Gives an empty string for a label that is absent or hidden, so a match on text also proves
    // that the label shows. Visibility is taken relative to the card, whatever the state of the
    // window around it.
    QString label(const char* name) const
    {
        auto* l = host->dialog()->findChild<QLabel*>(QString::fromUtf8(name));
        return l && l->isVisibleTo(host->dialog()) ? l->text() : QString();
    }
};

TEST(TilemapCards, NewLayerCardFollowsTheTileLimitsAndCreates)
{
    CardWindow w(3, 3);
    ASSERT_TRUE(w.session->run(command::showNewTilemapLayerDialog));
    ASSERT_TRUE(w.host->dialog());
    EXPECT_EQ(w.title(), QStringLiteral("New Tilemap Layer"));
    // 16 x 16 on a 3 x 3 canvas: only 4 x 4 is allowed.
    EXPECT_FALSE(w.host->dialog()->isConfirmEnabled());
    EXPECT_EQ(w.label("divideWarning"), QStringLiteral("\u26A0 Tile size doesn't evenly divide 3×3"));
    // Width alone is not enough: the tile is now 4 x 16, and the height is still not allowed.
    w.dialogs().tilemapTileWidth.set(4);
    EXPECT_FALSE(w.host->dialog()->isConfirmEnabled());
    w.dialogs().tilemapTileHeight.set(4);
    EXPECT_TRUE(w.host->dialog()->isConfirmEnabled());

    w.host->dialog()->confirm();
    QApplication::processEvents();
    EXPECT_FALSE(w.dialogs().showNewTilemapDialog.get());
    // An assert, because the next lines index layer 1; the new layer comes after the one the
    // canvas started with.
    ASSERT_EQ(w.art().layers.size(), 2u);
    EXPECT_TRUE(w.art().layers[1].isTilemap);
    EXPECT_EQ(w.art().layers[1].name, "Tilemap 1");
}

TEST(TilemapCards, ConvertCardShowsTheLayersGridAndCancels)
{
    CardWindow w(50, 40);
    Artwork art = Artwork::make(50, 40);
    Trace cel;
    cel.image = PixelBuffer::filled(50, 40, 0xFF0000FF);
    art.frames[0].traces.insert_or_assign(art.layers[0].id, cel);
    w.session->document().loadNewArtwork(std::move(art), std::nullopt);
    // This scheduler is advanced by hand, so the grace period after a load has to be run out here
    // before the command is sent.
    w.env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    ASSERT_TRUE(w.session->run(command::showConvertToTilemapDialog, {{"layerIndex", 0}}));
    ASSERT_TRUE(w.dialogs().showNewTilemapFromFileDialog.get());
    ASSERT_TRUE(w.host->dialog());
    EXPECT_EQ(w.title(), QStringLiteral("Convert to Tilemap Layer"));
    EXPECT_EQ(w.host->dialog()->confirmButton()->text(), QStringLiteral("Convert"));
    // Only whole tiles count: 50 / 16 gives 3 and 40 / 16 gives 2, so 6 tiles, with 2 and 8 pixels
    // left over. The leftover brings the warning but, unlike a tile size that is not allowed, does
    // not block confirming.
    EXPECT_EQ(w.label("gridText"), QStringLiteral("3 × 2"));
    EXPECT_EQ(w.label("tileCount"), QStringLiteral("(6 tiles)"));
    EXPECT_EQ(w.label("divideWarning"), QStringLiteral("\u26A0 Tile size doesn't evenly divide 50×40"));
    EXPECT_TRUE(w.host->dialog()->isConfirmEnabled());

    w.host->dialog()->cancel();
    QApplication::processEvents();
    EXPECT_FALSE(w.dialogs().showNewTilemapFromFileDialog.get());
    // The source index has to go along with the flag: the card for a picture opens through the
    // same flag, and in the next test it does so with no source index set.
    EXPECT_FALSE(w.dialogs().tilemapConvertSourceIndex.get());
    EXPECT_FALSE(w.art().layers[0].isTilemap);
}

TEST(TilemapCards, ImageCardShowsThePictureAndTheTilesetChoice)
{
    CardWindow w(32, 32);
    Artwork art = Artwork::make(32, 32);
    art.tilesets.push_back(Tileset::make("Grass", 16, 16));
    w.session->document().loadNewArtwork(std::move(art), std::nullopt);
    w.env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    // Four bytes for each pixel of a 256 x 128 picture, matching the width and height set below.
    // All three are in place before the flag opens the card.
    w.dialogs().tilemapFromFilePixels.set(std::vector<std::uint8_t>(256u * 128 * 4, 200));
    w.dialogs().tilemapFromFileWidth.set(256);
    w.dialogs().tilemapFromFileHeight.set(128);
    w.dialogs().tilemapSelectedTilesetID.set(Uuid::random()); // a tileset deleted since
    w.dialogs().showNewTilemapFromFileDialog.set(true);
    ASSERT_TRUE(w.host->dialog());
    EXPECT_EQ(w.title(), QStringLiteral("Tilemap Layer from File"));

    auto* form = w.host->dialog()->findChild<QWidget*>(QStringLiteral("tilemapLayerForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->width(), 420); // with a preview; 300 without
    auto* picker = form->findChild<QComboBox*>(QStringLiteral("tilesetPicker"));
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->isVisibleTo(form)); // "New" is chosen
    w.dialogs().tilemapUseExistingTileset.set(true);
    EXPECT_TRUE(picker->isVisibleTo(form));
    // The random id matches no tileset in the artwork, so the picker has no name to show for it.
    EXPECT_EQ(picker->currentText(), QStringLiteral("Unknown"));
    // QComboBox sends activated() only for a user's choice, not for setCurrentIndex(), so the test
    // emits it to act as the user picking "Grass".
    picker->setCurrentIndex(0);
    emit picker->activated(0);
    EXPECT_EQ(w.dialogs().tilemapSelectedTilesetID.get(), w.art().tilesets[0].id);
}

TEST(TilemapCards, SpriteSheetImportFollowsTheCellLimit)
{
    // Declared before the window because the import function holds a reference to it; it must
    // outlive the engine copies made there.
    int imports = 0;
    SpriteSheetImportEngine engine;
    engine.detect = [](std::span<const std::uint8_t>, std::int64_t, std::int64_t) {
        return SpriteSheetImportGuess {0, 8, 0, 0, 0, 0, 1};
    };
    // Counts the call and returns no artwork, which lets the end of the test check an import that
    // yields nothing.
    engine.importTilesetImage = [&imports](const SpriteSheetImportRequest&) -> std::optional<Artwork> {
        ++imports;
        return std::nullopt;
    };
    CardWindow w(8, 8, engine);
    // Opens the card through the notification center rather than session->run(), with the picture
    // in the payload: 16 x 8 pixels at four bytes each.
    w.env.center().post(std::string(command::showImportSpriteSheetDialog), nullptr,
        {{"pixels", std::vector<std::uint8_t>(16 * 8 * 4, 255)}, {"width", 16}, {"height", 8},
            {"name", std::string("Walk")}});
    ASSERT_TRUE(w.host->dialog());
    EXPECT_EQ(w.title(), QStringLiteral("Import Sprite Sheet"));
    EXPECT_FALSE(w.host->dialog()->isConfirmEnabled()); // a frame width of 0
    w.dialogs().spriteFrameWidth.set(8);
    // A sheet 16 wide holds two frames of width 8, and its height of 8 makes one row.
    EXPECT_EQ(w.label("frameCount"), QStringLiteral("2 frames"));
    ASSERT_TRUE(w.host->dialog()->isConfirmEnabled());

    w.host->dialog()->confirm();
    QApplication::processEvents();
    EXPECT_EQ(imports, 1);
    EXPECT_FALSE(w.dialogs().showImportSpriteSheet.get());
    // The card closes after its one import even though that gave no artwork, and no document is
    // opened.
    EXPECT_EQ(w.host->dialog(), nullptr);
    EXPECT_TRUE(w.env.opened.empty());
}

} // namespace
} // namespace ferno
