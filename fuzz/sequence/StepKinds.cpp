// What each step kind is, a step read from its bytes, and the helpers that
// read a step's parameters.

#include "sequence/DriverSteps.h"

namespace ferno::editsequence::detail {

// Turns raw fuzz input into edit steps and answers yes-or-no questions about each kind of step.
// The input is a header followed by fixed-size steps, and stepCount bounds the indexes that stepAt
// may be given. The kind predicates build on one another: the painting and selecting sets feed the
// wider ones through their default branches. The remaining helpers fold a step's parameter bytes
// into small ranges, some against the current Reading. Nothing here keeps state, so equal bytes
// give equal steps.
Step stepAt(const Bytes& input, std::size_t index)
{
    // Nothing below checks bounds, so index must be less than stepCount(input).
    const std::size_t at = headerSize + index * stepSize;
    Step s;
    // One byte carries two things: the low seven bits choose the kind and the top bit asks for an
    // allocation fault. 0x85 is kind 5 with the fault set.
    s.kind = Kind((input[at] & 0x7f) % std::uint8_t(Kind::count));
    s.allocationFault = (input[at] & 0x80) != 0;
    for (int i = 0; i < 4; ++i) s.p[i] = input[at + 1 + i];
    return s;
}

std::size_t stepCount(const Bytes& input)
{
    // The size test comes first because the unsigned subtraction would wrap on a short input.
    // Trailing bytes that don't fill a step are dropped.
    return input.size() < headerSize ? 0 : (input.size() - headerSize) / stepSize;
}

bool paintsOnTheCanvas(Kind k)
{
    return k == Kind::pencil || k == Kind::eraser || k == Kind::fillTool || k == Kind::line || k == Kind::brush
        || k == Kind::gradient || k == Kind::rectangleShape || k == Kind::ellipseShape || k == Kind::tileStamp
        || k == Kind::strokeWithSettings;
}

bool selectsOnTheCanvas(Kind k)
{
    return k == Kind::selectRectangle || k == Kind::selectEllipse || k == Kind::selectLasso || k == Kind::magicWand;
}

bool writesActiveCel(Kind k)
{
    switch (k) {
    case Kind::deleteSelection:
    case Kind::fillSelection:
    case Kind::cut:
    case Kind::moveSelectedPixels:
    case Kind::transformApplied:
    case Kind::transformEdgeDragged:
    case Kind::transformTurned:
        return true;
    default:
        return paintsOnTheCanvas(k);
    }
}

bool refusesWithoutMemory(Kind k)
{
    switch (k) {
    case Kind::turn:
    case Kind::fourQuarterTurns:
    case Kind::mirror:
    case Kind::twoMirrors:
        return true;
    default:
        return paintsOnTheCanvas(k) || selectsOnTheCanvas(k);
    }
}

// A kind that is not listed counts as writing a cel, so a new kind that leaves cels alone has to
// be added here.
bool writesNoCel(Kind k)
{
    switch (k) {
    case Kind::selectAll:
    case Kind::deselect:
    case Kind::copy:
    case Kind::addLayerAbove:
    case Kind::addLayerBelow:
    case Kind::hideLayer:
    case Kind::addLabel:
    case Kind::frameDuration:
    case Kind::layerOpacity:
    case Kind::opacityDragged:
    case Kind::blendMode:
    case Kind::addEffect:
    case Kind::deleteEffect:
    case Kind::effectEdited:
    case Kind::symmetry:
    case Kind::colourPick:
    case Kind::activeCel:
    case Kind::editSlice:
    case Kind::sliceTool:
    case Kind::swatchTool:
    case Kind::newDocumentFromClipboard:
    case Kind::pasteAsNewLayerAfterCopy:
    case Kind::cutout:
    case Kind::audioTrack:
        return true;
    default:
        return selectsOnTheCanvas(k);
    }
}

// Only the three round-trip kinds can fail this; for any other kind the count is ignored and the
// answer is true.
bool cameRound(Kind k, std::int64_t appended)
{
    return (k != Kind::fourQuarterTurns || appended == 4) && (k != Kind::twoMirrors || appended == 2)
        && (k != Kind::canvasGrownAndShrunkBack || appended == 2);
}

bool changesCanvas(Kind k)
{
    return k == Kind::canvasSize || k == Kind::canvasGrownAndShrunkBack || k == Kind::crop;
}

// A merged picture is stored in 8-bit straight colour and drawn again: two
// layers of partial opacity merged round their alpha and colour once each
// there, and the compositor rounds again as it draws them over what lies
// below, so a channel may come back two levels apart.
int mergeSlack(Kind k)
{
    return k == Kind::mergeDown || k == Kind::mergeVisible || k == Kind::mergeSelectedRange || k == Kind::flattenGroup
        ? 2
        : 0;
}

// Membership is separate from mergeSlack: flatten is listed here with a slack of 0, while
// flattenGroup has a slack of 2 and is not listed.
bool keepsPicture(Kind k)
{
    switch (k) {
    case Kind::mergeDown:
    case Kind::flatten:
    case Kind::group:
    case Kind::groupSelectedRows:
    case Kind::removeFromGroup:
    case Kind::canvasGrownAndShrunkBack:
    case Kind::fourQuarterTurns:
    case Kind::twoMirrors:
    case Kind::addLabel:
    case Kind::frameDuration:
    case Kind::convertToTilemap:
    case Kind::rasterizeEffects:
    case Kind::mergeVisible:
    case Kind::mergeSelectedRange:
        return true;
    default:
        return false;
    }
}

int paletteCommandOf(const Step& s)
{
    // The sorts take half the rolls: there are nine of them.
    return s.p[0] % 4 < 2 ? s.p[0] % 4 : 2;
}

// The result runs from 1 to 64 and the top two bits are ignored, so 0x00 and 0x40 both give 1.
std::size_t failingAllocation(std::uint8_t p)
{
    return 1 + (p & 0x3f);
}

HistorySettings historySettingsOf(const Step& s)
{
    HistorySettings h;
    // Most rolls give a limit from 5 to 44, for example 100 gives 5 + 20 = 25; the top sixteen
    // values give 500.
    h.limit = s.p[0] >= 240 ? 500 : 5 + s.p[0] % 40;
    h.snapshotsEvery = 3 + s.p[1] % 98;
    h.pruning = (s.p[2] & 1) != 0;
    return h;
}

Header headerOf(const Bytes& input)
{
    std::array<std::uint8_t, headerSize> h {};
    // An input shorter than the header leaves the rest zero, so an empty one still yields the
    // minimums 8, 8, 1 and 1.
    for (std::size_t i = 0; i < headerSize && i < input.size(); ++i) h[i] = input[i];
    return {8 + h[0] % 33, 8 + h[1] % 17, 1 + h[2] % 4, 1 + h[3] % 5, h[4], h[5], h[6], h[7]};
}

bool startsWithText(const Header& h)
{
    return (h.c & 0x40) != 0;
}

bool startsWithTilemap(const Header& h)
{
    return (h.c & 0x80) != 0;
}

// Needs the tilemap bit as well as low bits that leave 1 modulo 4: 0x85 qualifies, 0x05 does not.
bool startsWithTwoTilemaps(const Header& h)
{
    return startsWithTilemap(h) && (h.c & 0x3f) % 4 == 1;
}

int edgeDragX(const std::array<std::uint8_t, 4>& p)
{
    return p[1] % 25 - 12;
}

int edgeDragY(const std::array<std::uint8_t, 4>& p)
{
    // The low two bits of the byte play no part here. The result lies between -12 and 12: 100
    // becomes 25, then 0, then -12.
    return (p[2] >> 2) % 25 - 12;
}

std::string pt(int x, int y)
{
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

SliceEdit sliceEditOf(const Step& s, const Reading& r)
{
    // With no slice to act on, every roll becomes an add.
    return r.slices == 0 ? SliceEdit::add : SliceEdit(s.p[0] % 5);
}

int sliceOf(const Step& s, const Reading& r)
{
    // The max keeps the modulo off zero; without slices the index is 0.
    return s.p[1] % std::max(1, r.slices);
}

// Only four names exist, S0 to S3, so separate steps can produce the same one.
std::string sliceName(const Step& s)
{
    return "S" + std::to_string(s.p[2] % 4);
}

Rect reshaped(const Rect& bounds, const Step& s)
{
    const int dx = s.p[2] % 7 - 3, dy = s.p[3] % 7 - 3;
    // The width changes by dy and the height by dx. Bytes 6 and 0 give dx 3 and dy -3, taking a 10
    // x 10 rectangle at (0, 0) to 7 x 13 at (3, -3). A side of 3 or less can reach zero or below.
    return Rect {{bounds.origin.x + dx, bounds.origin.y + dy}, {bounds.size.width + dy, bounds.size.height + dx}};
}

std::string lockedBuiltInName(std::uint8_t p)
{
    const auto& builtIns = Palette::builtInPalettes();
    return builtIns.empty() ? std::string() : builtIns[p % builtIns.size()].name;
}

std::string typedText(const std::array<std::uint8_t, 4>& p)
{
    std::string text;
    // One to four capitals, each seven letters on and wrapping after Z: p[2] = 1 and p[3] = 25
    // give "ZG".
    for (int i = 0; i <= p[2] % 4; ++i) text += char('A' + (p[3] + 7 * i) % 26);
    return text;
}

int tileSide(std::uint8_t v)
{
    return 2 + v % 4;
}

std::string tileSize(std::uint8_t w, std::uint8_t h)
{
    return std::to_string(tileSide(w)) + " x " + std::to_string(tileSide(h));
}

// range must be positive; results run from 2 to range + 1.
int scaledSide(std::uint8_t v, int range)
{
    return 2 + v % range;
}

StampChoice stampChoice(const Step& s)
{
    const std::uint8_t q = s.p[3];
    // 0xB6 unpacks to 2, 5, true, false, true.
    return {q & 3, (q >> 2) & 7, (q & 0x20) != 0, (q & 0x40) != 0, (q & 0x80) != 0};
}

int stampEndY(const Step& s, const Reading& r)
{
    // The cast wraps the sum at 256 before it is mapped: 250 + 80 / 8 = 260 becomes 4.
    return r.y(std::uint8_t(s.p[1] + s.p[2] / 8));
}

std::pair<int, int> gridCel(std::uint8_t v, const Reading& r)
{
    return {r.layer(v), r.frame(std::uint8_t(v >> 3))};
}

// Wider than the transforms in writesActiveCel: cancelled and still pending ones count too.
bool takesPieceUp(Kind k)
{
    switch (k) {
    case Kind::moveSelectedPixels:
    case Kind::transformApplied:
    case Kind::transformCancelled:
    case Kind::transformLeftPending:
    case Kind::transformEdgeDragged:
    case Kind::transformTurned:
    case Kind::panelCommandOverPending:
        return true;
    default:
        return false;
    }
}

} // namespace ferno::editsequence::detail
