#pragma once

namespace ferno {

class CommandRoutes;

// The receivers of the whole-artwork commands: "rotateArtwork",
// "flipArtwork" and "generatePaletteFromCanvas".
void registerArtworkCommands(CommandRoutes& routes);

} // namespace ferno
