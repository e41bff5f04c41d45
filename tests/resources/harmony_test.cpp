// The tunes' melodies against their chords, as the generator checks them before rendering: every shipped
// piece passes, and the check catches the clashes it is there for.

#include "harmony.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p)
{
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Harmony, NoShippedTuneHasAMelodyNoteClashingWithItsChord)
{
    int pieces = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(TARVEXA_SOURCE_DIR) / "assets" / "audio")) {
        if (entry.path().extension() != ".abc")
            continue;
        const std::string abc = read(entry.path());
        if (abc.find("\"A") != std::string::npos || abc.find("\"C") != std::string::npos)
            ++pieces;
        for (const auto& clash : resgen::harmony_clashes(abc))
            ADD_FAILURE() << entry.path().filename().string() << ", " << resgen::describe(clash);
    }
    EXPECT_GE(pieces, 4) << "the menus' theme and the three level loops";
}

TEST(Harmony, FlagsASemitoneAgainstTheChord)
{
    const std::string head = "X:1\nM:%M\nL:1/8\nK:%K\n";
    struct Case {
        const char* meter;
        const char* key;
        const char* body;
        std::vector<int> bars; // the bars with a clash
    };
    const Case cases[] = {
        // The key's C natural under A7 (whose third is C sharp), wherever it falls; sharpened, it is fine.
        {"2/4", "G", "\"A7\"e c A c | \"A7\"e ^c A ^c | \"D\"d2 A2 |", {1}},
        // B flat from the key under G7, on its second beat; the natural sign mends it.
        {"4/4", "F", "\"G7\"G B d B | \"G7\"G =B d =B | \"C\"c4 z4 |", {1}},
        // An accidental lasts to the bar line, and only there.
        {"4/4", "C", "\"A7\"^c e ^c2 e4 | \"A7\"e2 c2 a4 |", {2}},
        // Outside the chord a semitone from its tones: flagged on the downbeat and the half bar of 4/4,
        // not as a passing note between beats nor on the weak beats of 2/4 and 3/4.
        {"4/4", "C", "\"C\"F2 E2 G4 | \"C\"E2 D2 F2 E2 | \"C\"c2 B2 c4 | \"C\"E2 F E G4 |", {1, 2}},
        {"2/4", "C", "\"C\"E2 F2 | \"C\"F2 E2 |", {2}},
        {"3/4", "C", "\"C\"c2 B2 c2 | \"G7\"c2 B2 d2 |", {2}},
        // 6/8 counts its dotted beats: the fourth quaver is weak, the first strong.
        {"6/8", "D", "\"D\"d3 c3 | \"G\"c2 B d2 B |", {2}},
        // Broken rhythm and triplets move the notes after them to their real places.
        {"4/4", "C", "\"C\"c c2>F2 e e2 | \"C\"e2 (3ccc F2 e2 |", {1, 2}},
    };
    for (const auto& c : cases) {
        std::string abc = head;
        abc.replace(abc.find("%M"), 2, c.meter);
        abc.replace(abc.find("%K"), 2, c.key);
        abc += std::string(c.body) + "\n";
        SCOPED_TRACE(abc);
        std::vector<int> bars;
        for (const auto& clash : resgen::harmony_clashes(abc))
            if (bars.empty() || bars.back() != clash.bar)
                bars.push_back(clash.bar);
        EXPECT_EQ(bars, c.bars);
    }
}

TEST(Harmony, AChordItCannotReadIsReported)
{
    const auto clashes = resgen::harmony_clashes("X:1\nM:4/4\nL:1/4\nK:C\n\"Cfoo\"c d e f|\n");
    ASSERT_EQ(clashes.size(), 1u);
    EXPECT_EQ(clashes[0].why, "unknown chord");
}

} // namespace
