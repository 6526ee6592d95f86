// Fuzzy matching compares texts in a canonical form in which letter case, full and half width,
// katakana and hiragana, voiced marks, small kana, long-vowel marks and dashes, spaces and most
// punctuation no longer count.
#pragma once

#include <QString>
#include <QStringView>

namespace reelhouse {

// Writes the canonical form of text to out, which must have room for text.size() code units
// (the form is never longer than the text), and returns its length. Each input code unit gives
// at most one output unit; surrogates pass through unchanged. out may be the text's own
// storage: the form never runs ahead of the text, so a text can be normalised in place.
qsizetype FuzzyNormalize(QStringView text, char16_t* out);

QString FuzzyNormalize(QStringView text);

// The canonical form of one code unit; -1 when the unit is dropped.
int FuzzyNormalizeUnit(char16_t unit);

} // namespace reelhouse
