// Generated music for the demo collection: short pieces of chords, bass and a bell-like
// arpeggio, rendered as 16-bit stereo PCM at 44.1 kHz.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace reelhouse::demo {

inline constexpr int kSampleRate = 44100;

struct Piece {
    double seconds;               // length of the piece
    double beatsPerMinute;        // four beats a chord
    double rootHz;                // the key's root (the chords are degrees of its major scale)
    std::vector<int> progression; // scale degrees 0-6, one chord each, repeated
    double arpeggioPan;           // -1 left ... 1 right
};

// Interleaved left/right samples.
std::vector<qint16> RenderPiece(const Piece& piece);
// A canonical PCM WAV file of the samples.
QByteArray WavFile(const std::vector<qint16>& interleaved);

} // namespace reelhouse::demo
