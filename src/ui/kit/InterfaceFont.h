#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace ferno {

// Whether the face a font resolves to writes text. Dingbats and symbol faces
// that put their pictures at the Latin-1 code points claim the Latin letters
// but carry none of the punctuation every text face has ("…", "–", "’").
bool kitFaceWritesText(const QFont& font);

// The family to draw the interface in when the desktop's face cannot write
// text: a sans face first, then any proportional one, then any that writes
// text, in the order of `installed`. Empty when none can.
QString kitReadableFamily(const QStringList& installed);

// The desktop's font stays the interface font, family and size, unless its
// face cannot write text (a fontconfig without rules resolves "Sans Serif"
// to the first face of its folder, which may be a dingbats face): then a
// readable installed family at the desktop's size. Returns the family used.
QString installReadableInterfaceFont();

} // namespace ferno
