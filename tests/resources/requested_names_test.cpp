// Every picture, sound and seed file the game asks for (through pantallas.xml, settings.xml and the names
// written in its sources) is one the manifest makes, in the folder the game looks in.

#include "resource_test_support.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using restest::manifest;
using restest::Node;
using restest::parse_xml;
using restest::read_file;
using restest::resource_dir;

// The name must match exactly, and an entry placed anywhere but the root does not count.
bool in_root(const std::string& name) {
    for (const auto& e : manifest().entries)
        if (e.place == resgen::Place::Root && e.name == name) return true;
    return false;
}

// Collects the distinct languages that have an output of this name and compares their number with
// the manifest's. The set keeps repeated outputs from hiding a gap: with eleven languages, a name
// made in ten of them fails however often it is listed.
bool in_every_language(const std::string& name) {
    std::set<std::string> languages;
    for (const auto& out : manifest().outputs())
        if (!out.language.empty() && out.entry->name == name) languages.insert(out.language);
    return languages.size() == manifest().languages.size();
}

Node shipped(const std::string& name) { return parse_xml(read_file(resource_dir() / name)); }

// Each board row must match exactly one screen. With ten rows and ten screens, that also rules out
// a missing row, a doubled one and a screen with an unlisted number.
TEST(Catalogue, HoldsTheTenScreensOfTheLeaderboardRows) {
    struct Row { int board; const char* scene; const char* name; };  // name "" when it is ours to choose
    const Row rows[] = {
        {2, "patos", "Classic Ducks"}, {3, "patos", "Crazy Ducks"}, {4, "bolas", ""},
        {5, "bolas_moviles", ""}, {6, "bolas_moviles_aleatorias", ""}, {7, "bolas_flotantes", ""},
        {8, "bolas_cielo", ""}, {9, "latas_platos", ""}, {10, "pajaros_cielo", ""}, {11, "pajaros_bosque", ""},
    };
    Node cat = shipped("pantallas.xml");
    ASSERT_EQ(cat.children.size(), 10u);
    std::set<std::string> names;
    for (const Row& row : rows) {
        SCOPED_TRACE("board row " + std::to_string(row.board));
        int found = 0;
        for (const Node& screen : cat.children) {
            // Guards the numbered lookups. Children count from 1, and the catalogue tests read up
            // to the eighth.
            ASSERT_GE(screen.children.size(), 8u);
            if (screen.child(7).value != std::to_string(row.board)) continue;
            ++found;
            EXPECT_EQ(screen.child(2).value, row.scene);
            if (*row.name) {
                EXPECT_EQ(screen.child(1).value, row.name);
            }
            names.insert(screen.child(1).value);
        }
        EXPECT_EQ(found, 1);
    }
    EXPECT_EQ(names.size(), 10u) << "screen names are unique";
}

TEST(Catalogue, EveryScreenFileIsMade) {
    // The range names the children member of a temporary directly, which keeps the whole parsed
    // tree alive for the loop. A function returning a reference to that member would not surely do
    // so.
    for (const Node& screen : shipped("pantallas.xml").children) {
        SCOPED_TRACE(screen.child(1).value);
        EXPECT_TRUE(in_root(screen.child(3).value)) << "score seed " << screen.child(3).value;
        EXPECT_TRUE(in_root(screen.child(4).value)) << screen.child(4).value;
        EXPECT_TRUE(in_root(screen.child(5).value)) << screen.child(5).value;
        EXPECT_TRUE(in_every_language(screen.child(6).value)) << screen.child(6).value;
        EXPECT_TRUE(in_root(screen.child(8).value)) << screen.child(8).value;
    }
}

// Compares raw text, so quotes, line breaks and the final newline count as well as the values.
// Each seed carries its own file name in the nombre attribute and starts from a top score of 0.
TEST(ScoreSeeds, FollowTheScoreFileLayoutLineForLine) {
    for (const Node& screen : shipped("pantallas.xml").children) {
        const std::string file = screen.child(3).value;
        EXPECT_EQ(read_file(resource_dir() / file),
                  "<?xml version='1.0'?>\n<puntuaciones>\n<pantalla nombre='" + file +
                      "' puntuacionmaxima='0'>\n</pantalla>\n</puntuaciones>\n")
            << file;
    }
    EXPECT_EQ(read_file(resource_dir() / "puntuaciontour.xml"),
              "<?xml version='1.0'?>\n<puntuaciones puntuacionmaxima='0'>\n</puntuaciones>\n");
}

TEST(ScoreSeeds, TourInProgressListsTheCatalogueNotStarted) {
    Node cat = shipped("pantallas.xml");
    Node tour = shipped("tourencurso.xml");
    ASSERT_EQ(tour.children.size(), 5u);
    EXPECT_EQ(tour.child(2).value, "No Iniciado");
    const Node& list = tour.child(3);
    // Equal sizes come first because the loop uses one index for both lists: entry i of the tour
    // must repeat the name and scene of catalogue screen i, in the same order.
    ASSERT_EQ(list.children.size(), cat.children.size());
    for (std::size_t i = 1; i <= list.children.size(); ++i) {
        const Node& p = list.child(i);
        ASSERT_EQ(p.children.size(), 4u);
        EXPECT_EQ(p.child(1).value, cat.child(i).child(1).value);
        EXPECT_EQ(p.child(2).value, cat.child(i).child(2).value);
        EXPECT_EQ(p.child(3).value, "");
        EXPECT_EQ(p.child(4).value, "");
    }
    // The last two elements repeat the name and scene of the first catalogue screen, so reordering
    // the catalogue means changing this seed too.
    EXPECT_EQ(tour.child(4).value, cat.child(1).child(1).value);
    EXPECT_EQ(tour.child(5).value, cat.child(1).child(2).value);
    // Written as the game writes it: one element per line, empty values as an empty pair of tags.
    std::string text = read_file(resource_dir() / "tourencurso.xml");
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(text.rfind("<?xml version='1.0'?>\n<tour>\n<id>", 0), 0u);
    EXPECT_NE(text.find("\n<score></score>\n"), std::string::npos);
}

TEST(Settings, ShipTheDefaultsAndVersion) {
    std::string text = read_file(resource_dir() / "settings.xml");
    EXPECT_EQ(text.rfind("<?xml version='1.0'?>\n<settings numeroversion='2.0'>\n", 0), 0u);
    Node settings = parse_xml(text);
    ASSERT_EQ(settings.name, "settings");
    ASSERT_EQ(settings.children.size(), 5u);
    struct Case { const char* current; std::set<std::string> values; };
    // Listed in the order of the entries in settings.xml: the current value, then the full set of
    // values on offer.
    const Case cases[] = {
        {"2", {"1", "2", "3"}},
        {"1", {"1", "0"}},
        {"1", {"1", "0"}},
        {"Derecha", {"Izquierda", "Derecha"}},
        {"english", {"spanish", "english", "chino", "indonesio", "frances", "portugues", "italiano", "catala", "ruso",
                     "turco", "aleman"}},
    };
    // Entries count from 1 and the array from 0, so entry 4 is checked against cases[3], whose
    // current value is "Derecha".
    for (std::size_t k = 1; k <= 5; ++k) {
        SCOPED_TRACE("entry " + std::to_string(k));
        const Node& entry = settings.child(k);
        ASSERT_EQ(entry.children.size(), 3u);
        EXPECT_EQ(entry.child(3).value, cases[k - 1].current);
        // Gathered into a set so that the order of the options in the file does not matter.
        std::set<std::string> values;
        for (const Node& option : entry.child(2).children) {
            ASSERT_EQ(option.children.size(), 3u);
            values.insert(option.child(1).value);
        }
        EXPECT_EQ(values, cases[k - 1].values);
    }
}

TEST(Settings, EveryImageIsMadeWhereTheSettingsScreenLooks) {
    Node settings = shipped("settings.xml");
    for (std::size_t k = 1; k <= settings.children.size(); ++k) {
        const Node& entry = settings.child(k);
        EXPECT_TRUE(in_every_language(entry.child(1).value)) << entry.child(1).value;
        for (const Node& option : entry.child(2).children) {
            // An option's first child is its value; the second and third are the two image names
            // checked here.
            for (std::size_t image : {2, 3}) {
                const std::string& name = option.child(image).value;
                // The language choices look the same whatever the language.
                EXPECT_TRUE(k == 5 ? in_root(name) : in_every_language(name)) << "entry " << k << ": " << name;
            }
        }
    }
}

// The share panels carry words, so the game looks for them in the language folder before the root one.
TEST(SharePanels, AreMadeInEveryLanguageFolderAndNotInTheRoot) {
    for (const char* network : {"facebook", "tweet"}) {
        for (const char* state : {"_sending.png", "_success_sent.png", "_fail_sent.png", "_already_sent.png"}) {
            const std::string name = std::string(network) + state;
            EXPECT_TRUE(in_every_language(name)) << name;
            EXPECT_FALSE(in_root(name)) << name << " would be a second, wordless copy";
        }
    }
}

// Names written in the game's sources as "name.png" (root) or "/name.png" (after the language folder).
// Suffixes such as "_nosel.png", joined to a name at run time, are not names of their own.
TEST(GameSources, EveryQuotedResourceNameIsMade) {
    // Group 1 is the optional slash and group 2 the file name, so "/time.png" gives "/" and
    // "time.png". A name must start with a letter or digit, which leaves out joined suffixes like
    // "_nosel.png". The "re" delimiter is needed because the pattern itself contains a closing
    // parenthesis followed by a quote.
    const std::regex quoted(R"re("(/?)([A-Za-z0-9][A-Za-z0-9_]*\.(png|jpg|mp3|caf))")re");
    // These names are skipped without being looked up in the manifest.
    const std::set<std::string> temporary{"pantallapuntos.jpg", "pantallapuntos_original.jpg"};
    const auto src = std::filesystem::path(TARVEXA_SOURCE_DIR) / "src";
    for (const auto& item : std::filesystem::recursive_directory_iterator(src)) {
        auto ext = item.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        // Kept in a named variable because the regex iterators point into this text and need it
        // for the whole loop. The text is scanned as it stands, so a quoted name inside a comment
        // counts too.
        std::string code = read_file(item.path());
        for (auto it = std::sregex_iterator(code.begin(), code.end(), quoted); it != std::sregex_iterator(); ++it) {
            std::string name = (*it)[2];
            if (temporary.count(name)) continue;
            // A leading slash means the name follows a language folder, so every language must
            // have it. Without one, either the root or a full set of languages will do.
            bool found = (*it)[1] == "/" ? in_every_language(name) : (in_root(name) || in_every_language(name));
            EXPECT_TRUE(found) << item.path().filename() << " asks for " << (*it)[0];
        }
    }
}

} // namespace
