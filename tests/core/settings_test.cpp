/*
 * Checks the settings tree in both directions: laid out as text, written to the documents folder,
 * parsed back, and read or changed one entry at a time by number. Trees are built in memory from
 * branch and leaf, and pass through textosettings or guardarsettings before the text or the file
 * is compared. The fixture gives a test its own folder on disk and clears the write-fault hook
 * afterwards, since that hook is set globally and would otherwise reach later tests. The last test
 * needs no fixture: it compares shipped files with what the writer would produce.
 */
#include "core/settings.h"

#include "platform/runtime/log.h"
#include "support/xml_nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using core::XmlNode;
using platform::Folder;
using testing_support::branch;
using testing_support::leaf;

// One entry: header image, options (value, button, mark), current value.
XmlNode entrada(const std::string& name, const std::vector<std::string>& values, const std::string& actual)
{
    // Button names join entry and value, so "dificultad" with "2" gives dificultad2.png, while the
    // options share one mark.
    std::vector<XmlNode> opciones;
    for (const auto& v : values)
        opciones.push_back(branch("opcion", {leaf("valor", v), leaf("boton", name + v + ".png"), leaf("marca", "marca.png")}));
    // The order counts: the current value must be the third child, because the accessors find it
    // by position and not by its name.
    return branch(name, {leaf("cabecera", name + ".png"), branch("opciones", opciones), leaf("actual", actual)});
}

// The order of the entries is their number for valorsetting and fijarsetting, counted from 1:
// dificultad is entry 1 and idioma entry 5.
XmlNode five_entries()
{
    XmlNode settings = branch("settings", {
        entrada("dificultad", {"1", "2", "3"}, "2"),
        entrada("sonido", {"1", "0"}, "1"),
        entrada("vibracion", {"1", "0"}, "0"),
        entrada("pausa", {"Izquierda", "Derecha"}, "Derecha"),
        entrada("idioma", {"spanish", "english"}, "spanish"),
    });
    settings.properties["numeroversion"] = "2.0";
    return settings;
}

// getline drops the newlines and gives no empty last element for a final one, so this split cannot
// show whether the text ends in a newline.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class SettingsTest : public ::testing::Test {
protected:
    // Process id and test name keep parallel runs and neighbouring tests apart. The test info is
    // not null here because gtest builds the fixture while its test is the current one.
    static fs::path fresh_base()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return fs::temp_directory_path() / ("tarvexa-settings-" + std::to_string(getpid()) + "-" + info->name());
    }
    void SetUp() override
    {
        // Process ids are reused, so a folder left by an earlier run may still hold a
        // settings.xml.
        fs::remove_all(base_);
        fs::create_directories(base_ / "doc");
    }
    void TearDown() override
    {
        // The hook may capture the fixture and locals of the test body by reference, so it must
        // not outlive the test.
        platform::set_write_fault_hook({});
        fs::remove_all(base_);
    }
    std::optional<std::string> stored() const { return platform::read_file(base_ / "doc/settings.xml"); }

    fs::path base_ = fresh_base(); // declared before folders_, which is built from it
    platform::Folders folders_{base_ / "res", base_ / "doc", base_ / "tmp"};
};

TEST_F(SettingsTest, LayoutIsOneElementPerLineWithInlineLeaves)
{
    // The root node is called ajustes, yet the expected text opens with settings: the root tag
    // does not come from the node's name.
    XmlNode settings = branch("ajustes", {entrada("dificultad", {"1", "3"}, "1"), entrada("idioma", {"catala"}, "catala")});
    settings.properties = {{"numeroversion", "1.9"}, {"otro", "x"}}; // only numeroversion is written
    const std::vector<std::string> expected = {
        "<?xml version='1.0'?>",
        "<settings numeroversion='1.9'>",
        "<dificultad>",
        "<cabecera>dificultad.png</cabecera>",
        "<opciones>",
        "<opcion>",
        "<valor>1</valor>",
        "<boton>dificultad1.png</boton>",
        "<marca>marca.png</marca>",
        "</opcion>",
        "<opcion>",
        "<valor>3</valor>",
        "<boton>dificultad3.png</boton>",
        "<marca>marca.png</marca>",
        "</opcion>",
        "</opciones>",
        "<actual>1</actual>",
        "</dificultad>",
        "<idioma>",
        "<cabecera>idioma.png</cabecera>",
        "<opciones>",
        "<opcion>",
        "<valor>catala</valor>",
        "<boton>idiomacatala.png</boton>",
        "<marca>marca.png</marca>",
        "</opcion>",
        "</opciones>",
        "<actual>catala</actual>",
        "</idioma>",
        "</settings>",
    };
    const std::string text = core::textosettings(settings);
    EXPECT_EQ(lines(text), expected);
    // Checked apart from the lines, which are the same with or without the final newline.
    EXPECT_EQ(text.back(), '\n');
}

TEST_F(SettingsTest, RewriteThenParseGivesTheSameFiveEntries)
{
    const XmlNode settings = five_entries();
    ASSERT_TRUE(core::guardarsettings(settings, folders_));
    const auto parsed = core::XmlParser().loadFile("settings.xml", folders_, Folder::Documents);
    ASSERT_TRUE(parsed);
    // Whole trees are compared, so the version property and the options must survive the file too,
    // not just the current values read below.
    EXPECT_EQ(*parsed, settings);
    const char* values[] = {"2", "1", "0", "Derecha", "spanish"};
    for (std::size_t k = 1; k <= 5; ++k)
        EXPECT_EQ(core::valorsetting(*parsed, k), values[k - 1]) << "entry " << k;
    EXPECT_FALSE(fs::exists(base_ / "doc/settingstmp.xml"));
}

TEST_F(SettingsTest, DifficultyThreeIsStoredAsTheText3)
{
    XmlNode settings = five_entries();
    ASSERT_TRUE(core::fijarsetting(settings, core::entrada_dificultad, "3"));
    ASSERT_TRUE(core::guardarsettings(settings, folders_));
    const auto text = stored();
    ASSERT_TRUE(text);
    // Line 3 opens entry 1; its current value is the line right before its end tag.
    const auto all = lines(*text);
    ASSERT_GT(all.size(), 2u);
    EXPECT_EQ(all[2], "<dificultad>");
    const auto end = std::find(all.begin(), all.end(), "</dificultad>");
    ASSERT_NE(end, all.end());
    EXPECT_EQ(*(end - 1), "<actual>3</actual>");
    const auto parsed = core::XmlParser::ParseXmlText(*text);
    EXPECT_EQ(core::valorsetting(*parsed, core::entrada_dificultad), "3");
    EXPECT_EQ(core::valorsetting(*parsed, core::entrada_sonido), "1"); // the others are untouched
}

TEST_F(SettingsTest, AccessorsReachChildThreeOfEntryK)
{
    XmlNode settings = five_entries();
    settings.child.push_back(branch("corta", {leaf("cabecera", "x.png")})); // entry 6 without a value
    struct Case {
        std::size_t entrada;
        bool exists;
    };
    // Numbers start at 1, so 0 is refused. Entry 6 exists but has a header only, and 7 is past the
    // end; both read as empty text.
    const Case cases[] = {{0, false}, {1, true}, {5, true}, {6, false}, {7, false}};
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one change from reaching the next and leaves the
        // original to compare with.
        XmlNode copy = settings;
        EXPECT_EQ(core::fijarsetting(copy, c.entrada, "nuevo"), c.exists) << c.entrada;
        EXPECT_EQ(core::valorsetting(copy, c.entrada), c.exists ? "nuevo" : "") << c.entrada;
        if (!c.exists) {
            EXPECT_EQ(copy, settings) << c.entrada;
        }
    }
}

TEST_F(SettingsTest, AFailedRewriteKeepsThePreviousFile)
{
    XmlNode settings = five_entries();
    ASSERT_TRUE(core::guardarsettings(settings, folders_));
    const auto before = stored();

    // The old file stays whole while the new one is written, and after the disk fills up.
    core::fijarsetting(settings, core::entrada_idioma, "english");
    // Returning false makes the write fail. The check inside runs in the middle of saving, so a
    // writer that emptied settings.xml before its replacement was complete would be caught here.
    platform::set_write_fault_hook([&](std::size_t) {
        EXPECT_EQ(stored(), before);
        return false;
    });
    platform::LogCapture log;
    EXPECT_FALSE(core::guardarsettings(settings, folders_));
    EXPECT_EQ(stored(), before);
    // A failed save must also remove its temporary file, not just leave the old settings in place.
    EXPECT_FALSE(fs::exists(base_ / "doc/settingstmp.xml"));
    EXPECT_TRUE(log.contains("No space left on device")) << log.text();
}

// The shipped copy is seeded byte for byte, so it must already be in the layout guardarsettings writes.
TEST(ShippedSettings, RewritingTheShippedFileReproducesItByteForByte)
{
    // Counts the copies found. A folder without settings.xml is passed over, and with none at all
    // the test reports itself as skipped instead of passing without a comparison.
    int checked = 0;
    for (const fs::path& folder : {fs::path(TARVEXA_RESOURCE_DIR), fs::path(TARVEXA_SOURCE_DIR) / "assets"}) {
        const auto text = platform::read_file(folder / "settings.xml");
        if (!text)
            continue;
        SCOPED_TRACE((folder / "settings.xml").string());
        ++checked;
        const auto parsed = core::XmlParser::ParseXmlText(*text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->child.size(), 5u);
        EXPECT_EQ(core::textosettings(*parsed), *text);
    }
    if (checked == 0)
        GTEST_SKIP() << "no shipped settings.xml yet";
}

} // namespace
