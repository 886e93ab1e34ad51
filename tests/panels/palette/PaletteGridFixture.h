#pragma once

// A palette grid over the palette library of a temporary folder, with the
// drawing colours held here; shared by the palette grid's tests.

#include "../../libraries/PaletteManagerFixture.h"

#include "panels/palette/PaletteGridModel.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferno::palettetest {

using namespace librarytest;

struct Grid {
    Library lib;
    PixelColor fg {0, 0, 0, 255};
    PixelColor bg {255, 255, 255, 255};
    ColorMode mode = ColorMode::rgba;
    std::vector<PixelColor> selectedByColor;
    std::vector<std::pair<std::string, std::optional<std::string>>> posts;
    Artwork artwork = Artwork::make(4, 4);
    bool withCmdClick = true;
    std::unique_ptr<PaletteGridModel> model;

    Grid() { make(); }

    void make()
    {
        PaletteGridBindings b;
        b.foreground = [this] { return fg; };
        b.background = [this] { return bg; };
        b.setForeground = [this](PixelColor c) { fg = c; };
        b.setBackground = [this](PixelColor c) { bg = c; };
        b.colorMode = [this] { return mode; };
        if (withCmdClick) b.onSelectPixelsByColor = [this](PixelColor c) { selectedByColor.push_back(c); };
        b.artworkProvider = [this] { return &artwork; };
        b.post = [this](const std::string& name, std::optional<std::string> object) {
            posts.emplace_back(name, std::move(object));
        };
        model = std::make_unique<PaletteGridModel>(*lib, std::move(b));
    }
    PaletteGridModel& operator*() { return *model; }
    PaletteGridModel* operator->() { return model.get(); }
    PaletteManager& m() { return *lib; }

    // A user palette of n colours (grey k at index k), active, with the
    // grid 8 columns wide and rows 0...9 in view.
    const Palette& user(int n, std::string name = "Mine")
    {
        lib.user(std::move(name), greys(n));
        model->setContainerWidth(8 * 25 - 1);
        model->setVisibleRange(0, 250);
        return lib.active();
    }
    PaletteGridModel::Frame frame() const { return model->frame(); }
    PaletteGridCell cellOf(int index) const { return model->cell(frame(), index + 1); }
    const Palette& active() { return lib.active(); }
    // A built-in palette made active (locked, fork-on-edit).
    void builtIn(int which = 0)
    {
        lib->selectPalette(which);
        model->setContainerWidth(8 * 25 - 1);
        model->setVisibleRange(0, 250);
    }
};

} // namespace ferno::palettetest
