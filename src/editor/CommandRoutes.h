#pragma once

// The one table from command name to what receives it. Every name the
// menus, the key monitor, the panels and the canvas post has exactly one
// entry: a receiver that runs in an editor session, a note that some other
// part of the program receives it, or the work that will register its
// receiver (until then the menus disable the items that post it, so no
// enabled item does nothing).
//
// The editing commands and the timeline sit above the editor: each family
// registers its receivers here through one function of its own, so the
// editor never knows them.

#include "base/NotificationCenter.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class EditorSession;

// Which sessions a post concerns.
enum class CommandGate {
    // The focused document only (a command for the document the user works
    // on, never for every open window).
    focused,
    // The session whose id the post names, or every session when it names
    // none (the document change notice).
    namedDocument,
    // Every session, each deciding for itself (focus notices).
    every,
};

using CommandReceiver = std::function<void(EditorSession&, const Notification&)>;

struct CommandRoute {
    enum class Kind {
        session, // received by the editor session
        elsewhere, // received by another part of the program
        pending, // nothing receives it yet
    };
    std::string name;
    Kind kind = Kind::pending;
    CommandGate gate = CommandGate::focused;
    CommandReceiver receiver;
    // Who receives it (elsewhere) or what will (pending).
    std::string note;
};

class CommandRoutes {
public:
    // The editor's own receivers are registered, every other name is listed
    // as received elsewhere or pending.
    CommandRoutes();
    CommandRoutes(const CommandRoutes&) = delete;
    CommandRoutes& operator=(const CommandRoutes&) = delete;

    // Gives a listed name its session receiver. A name the table does not
    // list is a programming error (std::logic_error): a new command is
    // added to the table first.
    void receive(std::string_view name, CommandReceiver receiver, CommandGate gate = CommandGate::focused);
    // Says that another part of the program now receives the name.
    void receiveElsewhere(std::string_view name, std::string note);

    const CommandRoute* find(std::string_view name) const;
    // Whether a post of the name does something: a receiver in the session
    // or elsewhere. Names the table does not list count as received (they
    // are not commands).
    bool isReceived(std::string_view name) const;
    const std::vector<CommandRoute>& routes() const { return routes_; }

private:
    CommandRoute& entry(std::string_view name);
    std::vector<CommandRoute> routes_;
};

// Names of the bundles the Edit, Select and Layer menus reach (the focused
// editor's selection and layer actions), and of the session commands that
// the key dispatch runs by name.
namespace editorCommand {
inline constexpr std::string_view addLayer = "addLayer";
inline constexpr std::string_view addReferenceLayer = "addReferenceLayer";
inline constexpr std::string_view duplicateLayer = "duplicateLayer";
inline constexpr std::string_view deleteLayer = "deleteLayer";
inline constexpr std::string_view mergeDown = "mergeDown";
inline constexpr std::string_view mergeSelected = "mergeSelected";
inline constexpr std::string_view selectAll = "selectAll";
inline constexpr std::string_view deselect = "deselect";
inline constexpr std::string_view deleteSelection = "deleteSelection";
inline constexpr std::string_view copySelection = "copySelection";
inline constexpr std::string_view cutSelection = "cutSelection";
inline constexpr std::string_view pasteSelection = "pasteSelection";
// Fills the selection with the colour under "color" (PixelColor).
inline constexpr std::string_view fillSelection = "fillSelection";
} // namespace editorCommand

} // namespace ferno
