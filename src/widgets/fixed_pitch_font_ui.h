#pragma once
// The font of the fixed-pitch views (news, console, journal view, summary and
// its printout, status help, line editors): "Courier New" where it is
// installed, else the face that fontconfig names for fixed-pitch text. A
// desktop without "Courier New" may map that name to a proportional face
// (with the URW fonts of ghostscript, for one), which would break the columns.

#include <QFont>

namespace parvel {

// "Courier New" (or its fixed-pitch stand-in) of `pixelSize` pixels (0: the
// default size) and `weight`.
QFont fixedPitchFont(int pixelSize = 0, QFont::Weight weight = QFont::Normal);

// Whether the glyphs that differ most in a proportional face ('i' and 'W',
// '.' and 'M') are equally wide in `font` as it is drawn.
bool drawsFixedPitch(const QFont& font);

} // namespace parvel
