/*
 * Synthesizes the demo music sample by sample and packs it into a WAV byte array. RenderPiece
 * steps through every frame at kSampleRate and asks Sample for a stereo mix of three voices: a
 * triangle pad on the chord's triad, a decaying sine bass on each beat, and a two-partial arpeggio
 * on eighth notes. It scales that mix by a whole-piece fade and kLevel, then clamps each channel
 * to 16-bit PCM. WavFile then writes a 44-byte RIFF header followed by the interleaved samples in
 * little-endian order. All timing derives from the tempo: a chord lasts four beats and the
 * progression repeats.
 */
#include "DemoMusic.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace reelhouse::demo {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kLevel = 1.8; // peaks near -5 dBFS
// Semitone offsets of the seven major-scale degrees from the root; Semitones indexes this table
// with degree % 7.
const int kMajorScale[] = {0, 2, 4, 5, 7, 9, 11};

double Triangle(double phase) {
    // Wraps the phase into [0, 1), so any cycle count works; the wave is 1 at t 0, -1 at t 0.5 and
    // 1 again at t 1. For example, phase 2.25 gives t 0.25 and 4*0.25-1 = 0.
    const double t = phase - std::floor(phase);
    return 4 * std::abs(t - 0.5) - 1;
}

// Semitones above the root of the scale degree, counting octaves for degrees past 6.
int Semitones(int degree) {
    // Example: degree 9 is scale index 2 (4 semitones) plus one octave, giving 16. Degrees must be
    // non-negative for the table index.
    return kMajorScale[degree % 7] + 12 * (degree / 7);
}

double Frequency(double rootHz, int semitones) {
    // Equal temperament: every 12 semitones double the frequency, so a 220 Hz root raised 7
    // semitones gives about 329.6 Hz.
    return rootHz * std::pow(2.0, semitones / 12.0);
}

// Attack and release ramps around a sustained level; t and length in seconds.
double Envelope(double t, double length, double attack, double release) {
    if (t < 0 || t > length)
        return 0;
    // The smallest of the three terms selects the phase: the attack ramp, the release ramp near
    // the end, or 1 in between. With length 2, attack 0.4 and release 0.5, t 0.1 gives 0.25 and t
    // 1.8 gives 0.4.
    return std::min({1.0, t / attack, (length - t) / release});
}

struct Stereo {
    double left = 0;
    double right = 0;
    // Pan -1 sends the whole sample left, 1 sends it all right, and 0 sends half to each side.
    void add(double sample, double pan) {
        left += sample * (1 - pan) / 2;
        right += sample * (1 + pan) / 2;
    }
};

// One moment of the piece: a pad on the chord's triad, a bass note on every beat and an
// arpeggio of the triad in eighth notes.
Stereo Sample(const Piece& piece, double t) {
    // At 120 bpm a beat is 0.5 s and a chord 2 s, so t 5.3 s falls in chord 2, 1.3 s into it.
    const double beat = 60.0 / piece.beatsPerMinute;
    const double chordLength = 4 * beat;
    const int chordIndex = int(t / chordLength);
    // The progression repeats for pieces longer than it, so it must not be empty.
    const int degree = piece.progression[size_t(chordIndex) % piece.progression.size()];
    const double inChord = t - chordIndex * chordLength;
    // Root, third and fifth are the degrees 0, 2 and 4 steps up; degree 4 gives 7, 11 and 14
    // semitones.
    const int triad[] = {Semitones(degree), Semitones(degree + 2), Semitones(degree + 4)};

    Stereo out;
    // The pad swells in and out once per chord, following the time inside the chord.
    const double pad = Envelope(inChord, chordLength, 0.4, 0.5);
    for (int i = 0; i < 3; ++i) {
        const double f = Frequency(piece.rootHz, triad[i]);
        // The three pad voices sit at pans -0.4, 0 and 0.4, and f*t counts the triangle's cycles.
        out.add(0.07 * pad * Triangle(f * t), -0.4 + 0.4 * i);
    }

    const double inBeat = std::fmod(inChord, beat);
    // The bass plays the chord root an octave below, from half the root frequency, restarting with
    // a fast decay on every beat.
    const double bassFrequency = Frequency(piece.rootHz / 2, triad[0]);
    const double bass = std::exp(-3 * inBeat) * Envelope(inBeat, beat, 0.01, 0.05);
    out.add(0.22 * bass * std::sin(kTwoPi * bassFrequency * t), 0);

    const double eighth = beat / 2;
    // Eighth-note index from the chord start, 0 to 7 for a four-beat chord; the pattern picks
    // triad notes an octave up, so step 5 plays the fifth.
    const int step = int(inChord / eighth);
    const int pattern[] = {0, 1, 2, 1, 0, 2, 1, 2};
    const int note = triad[pattern[step % 8]] + 12;
    const double inNote = inChord - step * eighth;
    const double f = Frequency(piece.rootHz, note);
    const double bell = std::exp(-5 * inNote) * Envelope(inNote, eighth, 0.005, 0.02);
    // A fundamental plus a quarter-level second harmonic gives the bell-like tone.
    const double tone = std::sin(kTwoPi * f * t) + 0.25 * std::sin(kTwoPi * 2 * f * t);
    out.add(0.16 * bell * tone, piece.arpeggioPan);
    return out;
}

qint16 ToPcm(double sample) {
    // Clamping before scaling makes overshoot from kLevel saturate at ±32767 instead of wrapping
    // in the qint16 cast.
    return qint16(std::lround(std::clamp(sample, -1.0, 1.0) * 32767));
}

} // namespace

std::vector<qint16> RenderPiece(const Piece& piece) {
    // The frame count truncates toward zero; 30.5 s gives 1345050 frames, each pushed as a left
    // sample and then a right one.
    const int frames = int(piece.seconds * kSampleRate);
    std::vector<qint16> samples;
    samples.reserve(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / kSampleRate;
        // Fades in over the first 1.5 s and out over the last 2.5 s of the piece.
        const double fade = kLevel * Envelope(t, piece.seconds, 1.5, 2.5);
        const Stereo s = Sample(piece, t);
        samples.push_back(ToPcm(fade * s.left));
        samples.push_back(ToPcm(fade * s.right));
    }
    return samples;
}

QByteArray WavFile(const std::vector<qint16>& interleaved) {
    constexpr int kChannels = 2;
    constexpr int kBytesPerSample = 2;
    // Two bytes per sample; the RIFF size field below is this plus the 36 header bytes that follow
    // that field.
    const quint32 dataBytes = quint32(interleaved.size() * kBytesPerSample);
    QByteArray wav;
    wav.reserve(44 + qsizetype(dataBytes));
    auto u32 = [&wav](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 4);
    };
    auto u16 = [&wav](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 2);
    };
    // The header holds RIFF and its size, WAVE, a 16-byte fmt chunk (format, channels, rate, byte
    // rate, block align, bits) and the data chunk; the byte rate is 44100*2*2 = 176400.
    wav.append("RIFF");
    u32(36 + dataBytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(kChannels);
    u32(kSampleRate);
    u32(kSampleRate * kChannels * kBytesPerSample);
    u16(kChannels * kBytesPerSample);
    u16(8 * kBytesPerSample);
    wav.append("data");
    u32(dataBytes);
    // Each signed sample is written as its two's-complement bit pattern.
    for (qint16 sample : interleaved)
        u16(quint16(sample));
    return wav;
}

} // namespace reelhouse::demo
