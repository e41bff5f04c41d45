/*
 * Scans ABC text one line at a time and collects the melody notes that clash with the chord in
 * force. Field lines set metre, unit length and key; music lines are walked character by
 * character, moving a position measured in whole notes. Each note is resolved to a letter and
 * accidental, then compared with the tones spelled from the last chord symbol. One object carries
 * this state across lines, so fields must come before the music they govern, and an X: field
 * starts a tune afresh. The generator's main program stops before making any output if a single
 * clash is returned.
 */
#include "harmony.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

namespace resgen {

namespace {

// Semitones above C, in the same order as the letters string below; a letter is passed around as
// its index 0..6 into both.
constexpr std::array<int, 7> natural = {0, 2, 4, 5, 7, 9, 11}; // C D E F G A B
constexpr const char* letters = "CDEFGAB";

// Accepts either case, because lower-case notes are the same letters an octave up. Returns -1 for
// anything else, so callers test the sign before indexing with it.
int letter_index(char c) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int i = 0; i < 7; ++i)
        if (letters[i] == u) return i;
    return -1;
}

// The remainder is taken twice because % keeps the sign in C++: C flat is 0 - 1 = -1, which
// becomes 11, the same pitch as B.
int pitch_class(int letter, int accidental) { return ((natural[letter] + accidental) % 12 + 12) % 12; }

std::string spelled(int letter, int accidental) {
    std::string s(1, letters[letter]);
    if (accidental > 0) s += std::string(accidental, '#');
    if (accidental < 0) s += std::string(-accidental, 'b');
    return s;
}

// The letter is kept apart from the pitch because the same-letter rule in note() needs the
// spelling: F sharp and G flat share a pitch but not a letter.
struct Tone {
    int letter, accidental;
};

// The chord's tones, spelled from its root (third, fifth and seventh three, five and seven letters up).
bool chord_tones(const std::string& symbol, std::vector<Tone>& out) {
    if (symbol.empty()) return false;
    const int root = letter_index(symbol[0]);
    if (root < 0 || !std::isupper(static_cast<unsigned char>(symbol[0]))) return false;
    std::size_t at = 1;
    int accidental = 0;
    if (at < symbol.size() && (symbol[at] == '#' || symbol[at] == 'b')) accidental = symbol[at++] == '#' ? 1 : -1;
    // The quality ends at a slash, so the bass note of a symbol such as C/G is ignored and the
    // chord is read as plain C.
    std::string quality = symbol.substr(at, symbol.find('/') == std::string::npos ? std::string::npos : symbol.find('/') - at);
    // Quality -> (letters up, semitones up) of each tone above the root.
    static const std::map<std::string, std::vector<std::pair<int, int>>> qualities = {
        {"", {{2, 4}, {4, 7}}},          {"m", {{2, 3}, {4, 7}}},          {"7", {{2, 4}, {4, 7}, {6, 10}}},
        {"m7", {{2, 3}, {4, 7}, {6, 10}}}, {"maj7", {{2, 4}, {4, 7}, {6, 11}}}, {"dim", {{2, 3}, {4, 6}}},
        {"dim7", {{2, 3}, {4, 6}, {6, 9}}}, {"aug", {{2, 4}, {4, 8}}},       {"6", {{2, 4}, {4, 7}, {5, 9}}},
        {"m6", {{2, 3}, {4, 7}, {5, 9}}},
    };
    // The match is exact and case-sensitive, and nothing has been written to the output yet, so a
    // failed lookup leaves the caller's tones as they were.
    const auto q = qualities.find(quality);
    if (q == qualities.end()) return false;
    out = {{root, accidental}};
    const int root_pc = pitch_class(root, accidental);
    for (const auto& [up, semitones] : q->second) {
        const int letter = (root + up) % 7;
        // Finds the accidental that brings the natural letter to the wanted pitch. For the third
        // of A7, the letter is C and 9 + 4 - 0 = 13 gives 1, a sharp. For the third of Gm, the
        // letter is B and 7 + 3 - 11 = -1 gives 11, which the next line folds to -1, a flat.
        int a = ((root_pc + semitones - natural[letter]) % 12 + 12) % 12;
        if (a > 6) a -= 12;
        out.push_back({letter, a});
    }
    return true;
}

// Accidentals of a key: the number of sharps (positive) or flats (negative) of its signature.
bool key_signature(const std::string& field, std::array<int, 7>& acc) {
    // Cleared before any test, so a key that cannot be read leaves every letter natural instead of
    // keeping the previous key.
    acc.fill(0);
    std::string k = field;
    k.erase(std::remove_if(k.begin(), k.end(), [](unsigned char c) { return std::isspace(c); }), k.end());
    if (k.empty() || k == "none") return true;
    const int tonic = letter_index(k[0]);
    if (tonic < 0) return false;
    std::size_t at = 1;
    int a = 0;
    if (at < k.size() && (k[at] == '#' || k[at] == 'b')) a = k[at++] == '#' ? 1 : -1;
    // Three letters are enough to tell the modes apart, so "Minor" and "min" both end up as "min".
    std::string mode = k.substr(at, 3);
    std::transform(mode.begin(), mode.end(), mode.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::map<std::string, int> modes = {{"", 0},    {"maj", 0},  {"ion", 0},  {"m", -3}, {"min", -3},
                                                     {"aeo", -3}, {"mix", -1}, {"dor", -2}, {"phr", -4}, {"lyd", 1},
                                                     {"loc", -5}};
    // With spaces removed, text after a minor key runs into its mode: "Am clef=bass" yields "mcl",
    // which is taken as plain "m".
    if (mode.size() > 1 && mode[0] == 'm' && mode != "min" && mode != "maj" && mode != "mix") mode = "m";
    const auto m = modes.find(mode);
    if (m == modes.end()) return false;
    static constexpr std::array<int, 7> fifths_of = {0, 2, 4, -1, 1, 3, 5}; // C D E F G A B
    // Counts steps on the circle of fifths; a sharp or flat on the tonic moves it by seven, and
    // the mode shifts it further. D minor is 2 + 0 - 3 = -1, one flat; E flat major is 4 - 7 = -3,
    // three flats.
    const int fifths = fifths_of[tonic] + 7 * a + m->second;
    static constexpr std::array<int, 7> sharps = {3, 0, 4, 1, 5, 2, 6}; // F C G D A E B
    // Sharps are added from the front of the table and flats from its back, so -3 flattens B, E
    // and A. The cap at seven gives each letter at most one accidental.
    for (int i = 0; i < std::min(std::abs(fifths), 7); ++i) acc[fifths > 0 ? sharps[i] : sharps[6 - i]] += fifths > 0 ? 1 : -1;
    return true;
}

// A fraction such as "1/16".
double fraction(const std::string& text, double fallback) {
    int n = 0, d = 0;
    char slash = 0;
    std::istringstream in(text);
    // Both numbers must be positive: the result becomes the unit length, which body() later
    // divides by.
    if (in >> n >> slash >> d && slash == '/' && n > 0 && d > 0) return double(n) / d;
    return fallback;
}

struct Meter {
    double bar = 1;    // whole notes
    int beats = 4;     // main beats in a bar
};

Meter meter(const std::string& text) {
    Meter m;
    // C and C| both keep the default bar of one whole note and differ only in beats, four against
    // two, which decides whether mid-bar counts as strong.
    if (text.find('C') != std::string::npos) {
        m.beats = text.find("C|") != std::string::npos ? 2 : 4;
        return m;
    }
    int n = 0, d = 0;
    char slash = 0;
    std::istringstream in(text);
    if (!(in >> n >> slash >> d) || n <= 0 || d <= 0) return m;
    m.bar = double(n) / d;
    // Compound metres group their units in threes: 6/8 has 2 beats and 12/8 has 4, while 3/4 keeps
    // its 3.
    m.beats = (n % 3 == 0 && n > 3) ? n / 3 : n;
    return m;
}

class Checker {
public:
    // Only a reference is kept, so the vector must outlive the checker.
    explicit Checker(std::vector<Clash>& out) : out_(out) {}

    void header(char field, const std::string& value) {
        if (field == 'X') {
            tune_ = std::atoi(value.c_str());
            bar_ = 1;
            position_ = 0;
            unit_ = 1.0 / 8;
            meter_ = {};
            chord_.clear();
            tones_.clear();
            key_.fill(0);
            bar_accidentals_.clear();
        } else if (field == 'M') {
            meter_ = meter(value);
        } else if (field == 'L') {
            unit_ = fraction(value, 1.0 / 8);
        } else if (field == 'K') {
            key_signature(value, key_);
        }
    }

    void body(const std::string& line) {
        std::size_t i = 0;
        // Reads the length multiplier at the cursor and moves past it. No digits means 1, and a
        // bare slash halves: "3/2" is 1.5, "/" is 0.5 and "//" is 0.25.
        auto length = [&]() {
            double num = 0, den = 1;
            bool digits = false;
            while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) num = num * 10 + (line[i++] - '0'), digits = true;
            if (!digits) num = 1;
            while (i < line.size() && line[i] == '/') {
                ++i;
                double d = 0;
                bool more = false;
                while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) d = d * 10 + (line[i++] - '0'), more = true;
                den *= more ? d : 2;
            }
            return num / den;
        };
        while (i < line.size()) {
            const char c = line[i];
            if (c == '%') return;
            if (c == '"') {
                const std::size_t end = line.find('"', i + 1);
                const std::string text = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
                i = end == std::string::npos ? line.size() : end + 1;
                // Quoted text beginning with one of these characters is an annotation placed
                // around the staff, not a chord, so the chord in force stays.
                if (!text.empty() && std::string("^_<>@").find(text[0]) == std::string::npos) set_chord(text);
                continue;
            }
            if (c == '!' || c == '+') { // a decoration
                const std::size_t end = line.find(c, i + 1);
                i = end == std::string::npos ? line.size() : end + 1;
                continue;
            }
            if (c == '{') { // grace notes take no time
                const std::size_t end = line.find('}', i + 1);
                i = end == std::string::npos ? line.size() : end + 1;
                continue;
            }
            // Tested before the other uses of '[', or an inline field such as [K:G] would be read
            // as a chord of notes.
            if (c == '[' && i + 2 < line.size() && std::isalpha(static_cast<unsigned char>(line[i + 1])) && line[i + 2] == ':') {
                const std::size_t end = line.find(']', i);
                header(line[i + 1], line.substr(i + 3, end == std::string::npos ? std::string::npos : end - i - 3));
                i = end == std::string::npos ? line.size() : end + 1;
                continue;
            }
            // A ']' counts as a bar line only outside a chord, and '[' only before '|' or an
            // ending's digit. Signs of several characters, such as "|:", may call end_bar() more
            // than once, which is harmless because the position is already zero.
            if (c == '|' || c == ':' || (c == ']' && !in_chord_) || (c == '[' && i + 1 < line.size() && (line[i + 1] == '|' || std::isdigit(static_cast<unsigned char>(line[i + 1]))))) {
                ++i;
                while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i; // an ending's number
                end_bar();
                continue;
            }
            if (c == '[') {
                in_chord_ = true;
                chord_start_ = position_;
                // Negative means that no note has been read yet; the first note or rest inside
                // sets the length of the whole chord.
                chord_length_ = -1;
                ++i;
                continue;
            }
            if (c == ']') {
                in_chord_ = false;
                ++i;
                const double extra = length();
                // Notes inside the brackets do not move the position, so it advances here once.
                // With a unit of 1/8, [CEG]2 moves it by 2/8.
                position_ = chord_start_ + (chord_length_ < 0 ? 0 : chord_length_) * extra;
                continue;
            }
            if (c == '(' && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]))) {
                const int p = line[i + 1] - '0';
                // Indexed by the tuplet's digit: that many notes take the time of this many. (3
                // gives a ratio of 2/3, so three eighths fill 2/8. A '(' without a digit is a slur
                // and is skipped further down.
                static constexpr std::array<int, 10> q = {0, 1, 3, 2, 3, 2, 2, 2, 3, 2};
                tuplet_left_ = p;
                tuplet_ratio_ = double(q[static_cast<std::size_t>(p)]) / p;
                i += 2;
                continue;
            }
            if (c == '>' || c == '<') {
                int n = 0;
                while (i < line.size() && line[i] == c) ++i, ++n;
                // The first note has already been checked and counted at full length, so only the
                // position is corrected and the next note scaled. For two eighths joined by '>',
                // part is 0.5: the position moves on 1/16 and the next note lasts 1/16. With ">>"
                // the second keeps a quarter of its length.
                const double part = 1 - std::pow(0.5, n); // what the first note gains (>) or loses (<)
                const double shift = last_length_ * part;
                position_ += c == '>' ? shift : -shift;
                broken_ = c == '>' ? 1 - part : 1 + part;
                continue;
            }
            if (c == '^' || c == '_' || c == '=' || letter_index(c) >= 0 || c == 'z' || c == 'x' || c == 'Z') {
                int accidental = 0;
                bool explicit_accidental = false;
                while (i < line.size() && (line[i] == '^' || line[i] == '_' || line[i] == '=')) {
                    // The flag is separate from the sum because '=' adds zero yet must still
                    // override the key signature.
                    explicit_accidental = true;
                    accidental += line[i] == '^' ? 1 : line[i] == '_' ? -1 : 0;
                    ++i;
                }
                if (i >= line.size()) return;
                const char n = line[i++];
                const bool rest = n == 'z' || n == 'x' || n == 'Z';
                int octave = std::islower(static_cast<unsigned char>(n)) ? 1 : 0;
                while (i < line.size() && (line[i] == '\'' || line[i] == ',')) octave += line[i++] == '\'' ? 1 : -1;
                double len = length() * unit_;
                // Z counts whole bars, not units, so the unit length is divided out again: in 3/4,
                // Z2 lasts 2 * 0.75 = 1.5.
                if (n == 'Z') len = meter_.bar * len / unit_;
                if (tuplet_left_ > 0) {
                    len *= tuplet_ratio_;
                    --tuplet_left_;
                }
                len *= broken_;
                // A broken rhythm affects only the one note that follows it.
                broken_ = 1;
                if (!rest) {
                    const int letter = letter_index(n);
                    const auto where = std::make_pair(letter, octave);
                    // A written accidental holds for the same letter in the same octave until the
                    // bar line. After ^F a later F is sharp, but f still follows the key.
                    if (explicit_accidental) bar_accidentals_[where] = accidental;
                    const auto carried = bar_accidentals_.find(where);
                    // Checked before the position advances, since the beat that matters is where
                    // the note starts; notes in a chord all use the chord's start.
                    note(letter, carried != bar_accidentals_.end() ? carried->second : key_[static_cast<std::size_t>(letter)],
                         in_chord_ ? chord_start_ : position_);
                }
                if (in_chord_) {
                    if (chord_length_ < 0) chord_length_ = len;
                } else {
                    position_ += len;
                    last_length_ = len;
                }
                while (i < line.size() && line[i] == '-') ++i; // a tie
                continue;
            }
            ++i; // spaces, slurs, dots, continuations
        }
    }

private:
    void set_chord(const std::string& symbol) {
        chord_ = symbol;
        // Cleared first, so after an unreadable symbol the tones stay empty and note() checks
        // nothing until the next chord. The report's empty note is what describe() recognises.
        tones_.clear();
        if (!chord_tones(symbol, tones_)) out_.push_back({tune_, bar_, "", symbol, "unknown chord"});
    }

    void end_bar() {
        // Only a bar line with time before it counts, so an opening or doubled line does not shift
        // the numbering, while a pickup counts as bar 1. The chord stays in force into the next
        // bar.
        if (position_ > 1e-9) ++bar_;
        position_ = 0;
        bar_accidentals_.clear();
    }

    // Compares pitches round the octave and reports at most one clash per note. A tone of the same
    // letter a semitone away is reported on any beat; otherwise the nearest tone is remembered for
    // the strong-beat test.
    void note(int letter, int accidental, double at) {
        if (tones_.empty()) return;
        const int pc = pitch_class(letter, accidental);
        int nearest = 12;
        std::string near_tone;
        for (const auto& t : tones_) {
            const int tpc = pitch_class(t.letter, t.accidental);
            if (tpc == pc) return; // a tone of the chord
            // The shorter way round the octave: B (11) and C (0) are 1 apart, not 11.
            const int d = std::min((pc - tpc + 12) % 12, (tpc - pc + 12) % 12);
            if (t.letter == letter && d == 1) {
                out_.push_back({tune_, bar_, spelled(letter, accidental), chord_,
                                "the chord has " + spelled(t.letter, t.accidental) + ", a semitone away"});
                return;
            }
            if (d < nearest) nearest = d, near_tone = spelled(t.letter, t.accidental);
        }
        const double beat = meter_.bar / meter_.beats;
        const double in_bar = std::fmod(at, meter_.bar);
        // In 4/4 a beat is 0.25, so positions 0 and 0.5 are strong; metres without four beats have
        // only the first. The tolerance absorbs rounding in summed lengths such as triplets.
        const bool strong = in_bar < 1e-9 || (meter_.beats == 4 && std::abs(in_bar - 2 * beat) < 1e-9);
        // An F on the first beat over C is reported, being a semitone from E; a D there passes, as
        // it is two semitones from both C and E.
        if (strong && nearest == 1)
            out_.push_back({tune_, bar_, spelled(letter, accidental), chord_,
                            "on a strong beat, a semitone from the chord's " + near_tone});
    }

    std::vector<Clash>& out_;
    int tune_ = 0, bar_ = 1;
    // Positions and lengths are in whole notes, the measure Meter::bar uses; broken_ is a plain
    // factor.
    double position_ = 0, unit_ = 1.0 / 8, last_length_ = 0, broken_ = 1;
    Meter meter_;
    std::array<int, 7> key_{};
    std::string chord_;
    std::vector<Tone> tones_;
    // Keyed by letter index and octave, and emptied at each bar line.
    std::map<std::pair<int, int>, int> bar_accidentals_;
    bool in_chord_ = false;
    double chord_start_ = 0, chord_length_ = -1;
    int tuplet_left_ = 0;
    double tuplet_ratio_ = 1;
};

} // namespace

std::vector<Clash> harmony_clashes(const std::string& abc) {
    std::vector<Clash> clashes;
    // One checker serves the whole text, because music lines rely on the fields and the unfinished
    // bar of earlier lines.
    Checker checker(clashes);
    std::istringstream lines(abc);
    std::string line;
    while (std::getline(lines, line)) {
        // getline leaves the carriage return of Windows line endings, which would otherwise make a
        // blank line look like music.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '%') continue;
        if (line.size() >= 2 && std::isalpha(static_cast<unsigned char>(line[0])) && line[1] == ':') {
            checker.header(line[0], line.substr(2));
            continue;
        }
        checker.body(line);
    }
    return clashes;
}

std::string describe(const Clash& c) {
    std::string s = "tune " + std::to_string(c.tune) + ", bar " + std::to_string(c.bar) + ": ";
    // An empty note marks a chord symbol that could not be read, giving for example: tune 3, bar
    // 1: unknown chord "H7".
    if (c.note.empty()) return s + c.why + " \"" + c.chord + "\"";
    return s + c.note + " against " + c.chord + " (" + c.why + ")";
}

} // namespace resgen
