/*
 * Stands in for the docking engine in tests by keeping all panel state in plain containers.
 * Registering a panel only records it and its builders; a panel is placed through addGroup,
 * mutableGroups or the floating list. Lookup and removal search docked groups and floating panels
 * alike, and the two user actions are built from them. Focus and highlight setters store their id
 * and log their name, so a test can check both the outcome and the order of calls.
 */
#pragma once

// An in-memory docking engine for the panel rules: groups per side, a list
// of floating panels and the registrations, with a log of the calls.

#include "docking/PanelLayoutEngine.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace ferno::dockingtest {

class FakePanelLayoutEngine final : public PanelLayoutEngine {
public:
    void registerPanel(const DockablePanel& panel, PanelViewBuilder content, PanelViewBuilder menu) override
    {
        contentBuilders[panel.id] = std::move(content);
        // An empty menu builder gets no entry, so menuBuilders tells which panels came with a
        // menu.
        if (menu) menuBuilders[panel.id] = std::move(menu);
        registered_[panel.title] = panel;
        // Registering a title again replaces its map entry but adds a second entry here.
        registrationOrder.push_back(panel.title);
    }
    const std::map<std::string, DockablePanel, std::less<>>& registeredPanels() const override { return registered_; }

    const std::vector<DockablePanelGroup>& groups(DockingSide side) const override { return sides_[std::size_t(side)]; }
    void addGroup(DockablePanelGroup group, DockingSide side) override
    {
        sides_[std::size_t(side)].push_back(std::move(group));
    }
    std::optional<DockablePanel> findPanel(std::string_view title) const override
    {
        // Docked panels win over floating ones of the same title. The result is a copy, so it
        // outlives the removal of the panel it was found in.
        for (const auto& side : sides_)
            for (const auto& group : side)
                for (const auto& panel : group.panels)
                    if (panel.title == title) return panel;
        for (const auto& panel : floating)
            if (panel.title == title) return panel;
        return std::nullopt;
    }
    // Despite the name, this takes the panel out of docked groups too.
    void removeFloatingPanel(const Uuid& panelID) override
    {
        std::erase_if(floating, [&](const DockablePanel& p) { return p.id == panelID; });
        for (auto& side : sides_) {
            for (auto& group : side)
                std::erase_if(group.panels, [&](const DockablePanel& p) { return p.id == panelID; });
            // A group that lost its last panel goes as well: {A, B}, {C} without C leaves one
            // group, not two.
            std::erase_if(side, [](const DockablePanelGroup& g) { return g.panels.empty(); });
        }
        // Logged even when no panel had this id.
        removed.push_back(panelID);
    }

    // Moves no focus: the call is logged and focused stays as it was.
    void focusNextPanel() override { calls.push_back("focusNextPanel"); }
    void focusPreviousPanel() override { calls.push_back("focusPreviousPanel"); }
    std::optional<Uuid> focusedPanelId() const override { return focused; }
    void setFocusedPanelId(std::optional<Uuid> id) override
    {
        calls.push_back("setFocusedPanelId");
        focused = id;
    }
    std::optional<Uuid> highlightedPanelId() const override { return highlighted; }
    void setHighlightedPanelId(std::optional<Uuid> id) override
    {
        calls.push_back("setHighlightedPanelId");
        highlighted = id;
    }

    // The user closes a panel: the engine's own removal path.
    void userCloses(std::string_view title)
    {
        const std::optional<DockablePanel> panel = findPanel(title);
        if (!panel) return;
        removeFloatingPanel(panel->id);
        // Told after the removal, so a handler that looks the panel up no longer finds that one.
        if (onPanelRemoved) onPanelRemoved(title);
    }
    // The user tears a docked panel off into a window of its own.
    void userFloats(std::string_view title)
    {
        const std::optional<DockablePanel> panel = findPanel(title);
        if (!panel) return;
        // Leaves an entry in removed, as a close does, but onPanelRemoved is not called.
        removeFloatingPanel(panel->id);
        floating.push_back(*panel);
    }
    // Every side's groups as lists of titles.
    std::vector<std::vector<std::string>> titles(DockingSide side) const
    {
        std::vector<std::vector<std::string>> result;
        for (const auto& group : groups(side)) {
            std::vector<std::string> names;
            for (const auto& panel : group.panels) names.push_back(panel.title);
            result.push_back(std::move(names));
        }
        return result;
    }
    std::size_t groupCount() const
    {
        // Floating panels do not count.
        std::size_t count = 0;
        for (const auto& side : sides_) count += side.size();
        return count;
    }
    std::vector<DockablePanelGroup>& mutableGroups(DockingSide side) { return sides_[std::size_t(side)]; }

    std::map<Uuid, PanelViewBuilder> contentBuilders;
    std::map<Uuid, PanelViewBuilder> menuBuilders;
    std::vector<std::string> registrationOrder;
    std::vector<DockablePanel> floating;
    std::vector<Uuid> removed;
    // The focus calls, in order; the focus ids they set.
    std::vector<std::string> calls;
    std::optional<Uuid> focused;
    std::optional<Uuid> highlighted;

private:
    std::map<std::string, DockablePanel, std::less<>> registered_;
    // Indexed by the DockingSide value, which must therefore lie between 0 and 3.
    std::array<std::vector<DockablePanelGroup>, 4> sides_;
};

// Groups written as their panels' titles, one group per panel.
using Titles = std::vector<std::vector<std::string>>;

// Builds the expected value to compare with titles(): singles({"A", "B"}) gives {{"A"}, {"B"}}.
inline Titles singles(std::initializer_list<const char*> titles)
{
    Titles result;
    for (const char* title : titles) result.push_back({title});
    return result;
}

} // namespace ferno::dockingtest
