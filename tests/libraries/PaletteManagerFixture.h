/*
 * Builds a palette manager over a temporary folder and an in-memory store and records what it
 * reports back. open() gets a manager from make() and attaches the history and the recording
 * handlers; a test then acts through the arrow operator and reads the outcome from active(),
 * steps() and the recorded lists. Folder, store, history and recordings all outlive a call to
 * open(), so calling it again acts as a restart.
 */
#pragma once

// The palette library over a temporary folder, with a history attached and
// the document callbacks counted; shared by the palette library's tests.

#include "LibraryTestSupport.h"

#include "history/HistoryManager.h"
#include "libraries/PaletteManager.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"

#include <memory>

namespace ferno::librarytest {

inline constexpr PixelColor slot = Palette::emptySlotColor;

inline PixelColor grey(int v)
{
    return PixelColor {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255};
}

// Colour i is grey(i), so a colour tells which index it started at; from 256 on the greys repeat.
inline std::vector<PixelColor> greys(int n)
{
    std::vector<PixelColor> colors;
    for (int i = 0; i < n; ++i) colors.push_back(grey(i % 256));
    return colors;
}

inline std::vector<std::string> names(const std::vector<Palette>& list)
{
    std::vector<std::string> out;
    for (const Palette& p : list) out.push_back(p.name);
    return out;
}

inline std::vector<std::string> builtInNames()
{
    return names(Palette::builtInPalettes());
}

// A library over a temporary folder and an in-memory defaults store, with
// the document's history attached and the window's notices counted.
struct Library {
    // The order of these fields matters: folder, settings and history are built from fields above
    // them, and the manager is destroyed before the history and the store it points to.
    TempFolder temp;
    fs::path folder = temp.path / "Palettes";
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings {store};
    HistoryManager history {settings};
    std::unique_ptr<PaletteManager> manager;
    std::vector<std::pair<int, PixelColor>> edited;
    int structureChanges = 0;
    std::vector<std::vector<int>> remaps;
    std::vector<std::vector<int>> shadeRamps;
    std::vector<std::string> messages;

    Library() { open(); }

    // Attaches no history and no handlers, which suits a further manager over the same folder and
    // store.
    std::unique_ptr<PaletteManager> make()
    {
        PaletteManager::Services services;
        services.folder = folder;
        services.defaults = store.get();
        return std::make_unique<PaletteManager>(std::move(services));
    }
    void open()
    {
        // Handlers are attached only after loading, so nothing the constructor does is recorded.
        manager = make();
        manager->historyManager = &history;
        manager->onPaletteColorEdited = [this](int index, PixelColor color) { edited.emplace_back(index, color); };
        manager->structureChanged.connect([this] { ++structureChanges; });
        manager->onIndicesRemapped = [this](const std::vector<int>& map) { remaps.push_back(map); };
        manager->onShadeRampActivated = [this](const std::vector<int>& indices) { shadeRamps.push_back(indices); };
        manager->showMessage = [this](const std::string& message) { messages.push_back(message); };
    }
    PaletteManager& operator*() { return *manager; }
    PaletteManager* operator->() { return manager.get(); }

    // Adds an editable user palette and makes it active.
    const Palette& user(std::string name, std::vector<PixelColor> colors)
    {
        manager->addPalette(Palette(std::move(name), std::move(colors)));
        return active();
    }
    // Looks the index up on each call, so it follows an edit that moves to a custom copy.
    const Palette& active() { return manager->palettes()[std::size_t(manager->activePaletteIndex())]; }
    std::vector<std::string> steps() const
    {
        std::vector<std::string> out;
        for (const auto& e : history.entries()) out.push_back(e.actionName);
        return out;
    }
};

} // namespace ferno::librarytest
