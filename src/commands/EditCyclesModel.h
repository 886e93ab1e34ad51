#pragma once

// The labels and cycles dialog over a session: the list's selection and
// the editor's fields. Adding, deleting and editing change the document at
// once, one undo step each ("Add Label", "Delete Label", "Edit Label" or
// "Edit Cycle", icon "tag"), through the cycle commands' one step mechanism;
// selecting records nothing, and an edit that changes nothing records
// nothing. Cancel takes back the steps the dialog recorded.

#include "base/Signal.h"
#include "base/Uuid.h"
#include "model/Cycle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class EditorSession;

// The colours of new labels, by the number of cycles before the add mod 6.
inline constexpr std::array<std::array<double, 3>, 6> newLabelColors = {{
    {0.0, 0.5, 1.0},
    {1.0, 0.3, 0.3},
    {0.2, 0.8, 0.2},
    {1.0, 0.8, 0.0},
    {0.6, 0.3, 0.9},
    {1.0, 0.5, 0.0},
}};

// "1-12": the stored 0-based bounds as the timeline numbers frames (from 1).
// The editor's From and To show the same numbers; `Fields` keeps them 0-based.
std::string cycleRangeText(const Cycle& cycle);

class EditCyclesModel {
public:
    explicit EditCyclesModel(std::weak_ptr<EditorSession> session);

    struct Fields {
        std::string name;
        std::int64_t from = 0;
        std::int64_t to = 0;
        CycleKind kind = CycleKind::tag;
        LoopMode loopMode = LoopMode::forward;
        double red = 0.0, green = 0.5, blue = 1.0;
    };

    std::vector<Cycle> cycles() const;
    std::int64_t frameCount() const;
    const std::optional<Uuid>& selectedID() const { return selected_; }
    const Fields& fields() const { return fields_; }
    Fields& editFields() { return fields_; }

    // Loads a cycle into the editor; nothing is recorded.
    void selectCycle(const Uuid& id);
    void addLabel();
    void deleteSelectedCycle();
    // From and To kept on the artwork's frames, To never before From.
    void clampFrameRange();
    // Writes every field into the selected cycle as one "Edit Label" (or,
    // for a cycle, "Edit Cycle") step;
    // nothing when none is selected, it is gone, or nothing would change.
    // True when a step was recorded.
    bool applyCycleEdits();

    // Undoes the steps this dialog recorded, newest first, while they are
    // still the history's latest (an undo the dialog did not make stops it).
    void cancelEdits();

    // After every change of the selection or the fields.
    Signal<> changed;

private:
    std::weak_ptr<EditorSession> session_;
    std::optional<Uuid> selected_;
    Fields fields_;
    // The steps this dialog recorded, by entry id: a position would not do,
    // since at the history's step limit a new step leaves it where it was.
    std::vector<Uuid> recorded_;
    void noteRecorded(EditorSession& session, const std::optional<Uuid>& before);
};

} // namespace ferno
