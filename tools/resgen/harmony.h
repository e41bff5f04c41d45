#pragma once

#include <string>
#include <vector>

// A check of the tunes' harmony, read from their ABC: a melody note that grates against the chord written
// over its bar. Two kinds are flagged:
//  - a note of the same letter as a tone of the chord but a semitone off it (C natural under A7, whose third
//    is C sharp; B flat under G7): the chord sounds both, wherever in the bar the note falls;
//  - any other note outside the chord on a strong beat (the bar's first, and its third in 4/4) a semitone
//    from one of the chord's tones.
// It reads what the game's tunes use: header fields (M:, L:, K: major or minor keys), chord symbols (a root,
// an optional sharp or flat, then m, 7, m7, maj7, dim or aug), notes with accidentals, octave marks and
// lengths, rests, ties, slurs, bar lines, broken rhythm and triplets; comments and %% lines are skipped.
namespace resgen {

struct Clash {
    int tune = 0;          // X: number
    int bar = 0;           // counted from 1 in the tune
    std::string note;      // as spelled, e.g. "C" or "Bb" or "F#"
    std::string chord;     // as written
    std::string why;
};

// Every clash of every tune of an ABC text, in order; tunes without chord symbols have none. A chord symbol
// that cannot be read is itself reported (why: "unknown chord").
std::vector<Clash> harmony_clashes(const std::string& abc);

std::string describe(const Clash& c);

} // namespace resgen
