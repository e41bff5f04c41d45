/*
 * Checks the XML reader and writer, and the file helpers that load, replace and seed documents,
 * mostly through tables of inputs and expected results. Parsed trees are compared as the one-line
 * picture that dump makes, and resultado folds a tree, a missing root and a parse error into one
 * string so that two ways of parsing can be set side by side. The file tests share a fixture that
 * gives each test its own folders and clears the write fault hook afterwards. The last test takes
 * the shipped documents through a write and a re-read.
 */
#include "core/xml.h"

#include "platform/runtime/log.h"
#include "support/xml_nodes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using core::XmlNode;
using core::XmlParser;
using platform::Folder;
using testing_support::branch;
using testing_support::leaf;

// A compact picture of a tree: name="value"{attr:value,...}(children,...).
std::string dump(const XmlNode& node)
{
    std::string out = node.name;
    // A node without text prints no "=", while an empty string would print ="", so the picture
    // tells an absent value from an empty one.
    if (node.value)
        out += "=\"" + *node.value + "\"";
    if (!node.properties.empty()) {
        out += "{";
        // The last character written tells whether an entry is the first: after "{" no comma is
        // needed, while after "{x:1" one goes in before "y:2".
        for (const auto& [k, v] : node.properties)
            out += (out.back() == '{' ? "" : ",") + k + ":" + v;
        out += "}";
    }
    if (!node.child.empty()) {
        out += "(";
        // Children are drawn in stored order, so a picture also catches siblings that changed
        // places.
        for (const auto& c : node.child)
            out += (out.back() == '(' ? "" : ",") + dump(c);
        out += ")";
    }
    return out;
}

TEST(XmlParser, ParsesTheToleratedShapes)
{
    struct Case {
        std::string text;
        std::string tree;
    };
    // Text made only of blanks leaves the value absent, but text with a word in it keeps its
    // blanks. The runs around a child are joined: " x " and " y " give " x  y ". Names are cut
    // before they are stored and before tags are matched: fic_lua becomes fic, and
    // p_siguiente_nombre may be closed by p_siguiente_fic_lua because both shorten to p. A
    // comment, or a "<" followed by a space, stays in the text as written.
    const Case cases[] = {
        {"<a/>", "a"},
        {"<a x='1' y=\"2\"/>", "a{x:1,y:2}"},
        {"<a x = '1' y=\"2\"></a>", "a{y:2}"}, // spaces around "=" are not an attribute
        {"<a\nx='1'\n/>", "a{x:1}"},
        {"<a t='&lt;&#xE1;'/>", "a{t:<a}"},
        {"<a>   </a>", "a"},
        {"<a>\r\n\t</a>", "a"},
        {"<a>  word  </a>", "a=\"  word  \""},
        {"<a>before<b/>after</a>", "a=\"beforeafter\"(b)"},
        {"<a> x <b>1</b> y </a>", "a=\" x  y \"(b=\"1\")"},
        {"<puntuacion></puntuacion>", "puntuacion"}, // absent, not empty
        {"<?xml version='1.0'?>\n<a>1</a>\n", "a=\"1\""},
        {"junk<a/>trailing", "a"},
        {"<a/><b/>", "a"},
        {"<r><e><v>1</v></e><e/></r>", "r(e(v=\"1\"),e)"},
        {"<a>&amp;lt;</a>", "a=\"&lt;\""},
        {"<a>&#xE9;</a>", "a=\"e\""},
        {"<a>1\xAA</a>", "a=\"1.\""},
        {"<a>x > y</a>", "a=\"x > y\""},
        {"<a><!-- note --></a>", "a=\"<!-- note -->\""},
        {"<a>< b</a>", "a=\"< b\""},
        {"<fic_lua>bolas</fic_lua>", "fic=\"bolas\""},
        {"<p_siguiente_nombre>x</p_siguiente_fic_lua>", "p=\"x\""},
        {"<ns:a>1</ns:a>", "ns:a=\"1\""},
    };
    for (const auto& c : cases) {
        const auto root = XmlParser::ParseXmlText(c.text);
        // Ends the test when there is no root, because the next line dereferences it.
        ASSERT_TRUE(root) << c.text;
        EXPECT_EQ(dump(*root), c.tree) << c.text;
    }
}

TEST(XmlParser, TextWithoutAnElementHasNoRoot)
{
    // These inputs give no root and no exception either, which would fail the test. An unfinished
    // "<a" at the end of the text never becomes an element, so it is not reported as unclosed, and
    // "</>" closes nothing.
    for (const char* text : {"", "just text", "<?xml version='1.0'?>\n", "< a>", "<a", "</>", "<!-- a -->"})
        EXPECT_FALSE(XmlParser::ParseXmlText(text)) << text;
}

TEST(XmlParser, MalformedNestingRaisesTheExactMessage)
{
    struct Case {
        std::string text;
        std::string message;
    };
    // A prefix is part of the name, so x does not close x:y. In "<a><b/ ></a>" the tag opens b
    // instead of closing itself, and </a> then meets b as the innermost open element.
    const Case cases[] = {
        {"<a></b>", "XmlParser: trying to close a with b"},
        {"<x:y></x>", "XmlParser: trying to close x:y with x"},
        {"<a><b></a>", "XmlParser: trying to close b with a"},
        {"</a>", "XmlParser: nothing to close with a"},
        {"<a></a></a>", "XmlParser: nothing to close with a"},
        {"<a><b></b>", "XmlParser: unclosed a"},
        {"<a><b><c/>", "XmlParser: unclosed b"}, // the innermost one
        {"<a><b/ ></a>", "XmlParser: trying to close b with a"}, // "/" must touch ">"
    };
    for (const auto& c : cases) {
        // Caught by hand because the message is compared, not just the type. ADD_FAILURE lets the
        // remaining cases run when nothing is thrown.
        try {
            XmlParser::ParseXmlText(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const core::XmlParseError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
        }
    }
}

// What a parse gives: the tree's picture, "no root", or the error's message.
std::string resultado(const std::function<std::optional<XmlNode>()>& parse)
{
    // Only XmlParseError becomes text; another exception passes through and fails the calling
    // test. The "error: " prefix is what TextFedInPiecesParsesAsWhole looks for to recognize a
    // failed parse.
    try {
        const auto root = parse();
        return root ? dump(*root) : "no root";
    } catch (const core::XmlParseError& e) {
        return std::string("error: ") + e.what();
    }
}

// Files are parsed piece by piece as they are read: a piece may end anywhere, inside a tag's name, between
// "<" and "/", inside an entity or a text run, and the result must be the one of the whole text.
TEST(XmlParser, TextFedInPiecesParsesAsWhole)
{
    // The texts mix entities, quoted ">", loose "<" and odd closing tags with inputs that stop
    // inside a tag or nest wrongly. Several have a second child under the root, so that the
    // bounded read has something to refuse.
    const std::string documents[] = {
        "<?xml version='1.0'?>\n<root a='1' b=\"x>y\">\n<!-- note --> <p_siguiente_nombre>Fixed &amp;lt; "
        "Balls</p_siguiente_nombre>\n<e/><f k='&#xE9;'/> text a < b </ x>\n<g>\xE9t\xAA</g></root>\ntrailing",
        "<a><b>1</b><c>  </c></a",
        "<a>x<b",
        "<a><b></a>",
        "<a></a></a>",
        "<a><b><c/>",
        "plain < text <",
        "<r><e>kept</e><e a='1'>x<f/>< g<h>y</h></e><e/><e>&amp;<q></q></e></r>",
        "<r><e/><e><f>x</e></r>",
        "<r><e/><e><f>x</f>",
        "<r><e/><e></e></e></r>",
        "<r><e/><e><f",
        "<r><e/><e><f></f/></e></r>",
        "<r><e/><e><f/ ></f></e></r>",
    };
    // Read whole, and read bounded to the root's first child (the rest only checked for its nesting).
    const XmlParser::Conservar todo;
    // A child of the root is offered with depth 1, so the first half of the condition accepts
    // elements at other depths. The root's first child finds padre.child empty and is kept; the
    // next one finds it filled and is refused.
    const XmlParser::Conservar primero = [](const XmlNode& padre, std::size_t profundidad, const XmlNode&) {
        return profundidad != 1 || padre.child.empty();
    };
    for (const auto* conservar : {&todo, &primero}) {
        for (const auto& text : documents) {
            // The whole-text result is taken once for each reader and serves as the reference for
            // the splits below, whether it is a tree, no root or an error.
            const std::string whole = resultado([&] { return XmlParser::ParseXmlText(text, *conservar); });
            // Both ends are included, so an empty first piece and an empty last piece are tried
            // too: the six characters of "<a>x<b" give seven splits.
            for (std::size_t k = 0; k <= text.size(); ++k) {
                const std::string split = resultado([&] {
                    // The parser carries its state from one alimentar call to the next, so each
                    // split needs a new one. An error may come from a piece or only from terminar,
                    // which is why all the calls sit inside the lambda that resultado guards.
                    core::AnalizadorXml analizador(*conservar);
                    analizador.alimentar(std::string_view(text).substr(0, k));
                    analizador.alimentar(std::string_view(text).substr(k));
                    return analizador.terminar();
                });
                ASSERT_EQ(split, whole) << "split at " << k << " of " << text;
            }
            // Single bytes cut a token at all its places at once, which one split into two pieces
            // cannot do.
            const std::string bytewise = resultado([&] {
                core::AnalizadorXml analizador(*conservar);
                // Each view points at the loop variable, which is gone after this turn, so the
                // parser has to take over the byte before alimentar returns.
                for (const char c : text)
                    analizador.alimentar(std::string_view(&c, 1));
                return analizador.terminar();
            });
            EXPECT_EQ(bytewise, whole) << text;
            // Leaving elements out never changes whether, and how, the nesting is wrong.
            const std::string unbounded = resultado([&] { return XmlParser::ParseXmlText(text); });
            // rfind with position 0 tests only the start of the string. Sound documents are left
            // out of the comparison because a bounded tree may rightly have fewer elements than
            // the full one.
            if (unbounded.rfind("error", 0) == 0) {
                EXPECT_EQ(whole, unbounded) << text;
            }
        }
    }
}

// A bounded read keeps what its reader uses and only checks the nesting of the rest.
TEST(XmlParser, RefusedElementsAreCheckedForNestingButNotKept)
{
    // The root's first two children, and anything inside them.
    const XmlParser::Conservar dos = [](const XmlNode& padre, std::size_t profundidad, const XmlNode&) {
        // The question comes before the new element is added: the first two children see sizes 0
        // and 1 and are kept, and the third sees 2 and is refused.
        return profundidad != 1 || padre.child.size() < 2;
    };
    struct Case {
        std::string text;
        std::string expected;
    };
    // In the first case the third e is dropped with its text and its f, yet " tail " after it
    // still reaches r, so text has to return to the kept parent once a refused element closes. The
    // three error cases show that tags inside or after a refused element are still matched by
    // name. In the last one the root is already complete, so s is ignored.
    const Case cases[] = {
        {"<r><e>1</e><e><f/>2</e><e>3<f/></e> tail </r>", "r=\" tail \"(e=\"1\",e=\"2\"(f))"},
        {"<r><e/><e/><e><f></e></r>", "error: XmlParser: trying to close f with e"},
        {"<r><e/><e/><e><f>", "error: XmlParser: unclosed f"},
        {"<r><e/><e/><e></e></r></r>", "error: XmlParser: nothing to close with r"},
        {"<r/><s>never the root</s>", "r"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resultado([&] { return XmlParser::ParseXmlText(c.text, dos); }), c.expected) << c.text;

    // It is asked with the kept parent, the depth and the new element's attributes.
    const XmlParser::Conservar suyo = [](const XmlNode& padre, std::size_t profundidad, const XmlNode& e) {
        // The attributes have to be parsed before the question is asked, or k could not decide it.
        // count goes first so that at is not called for a key the element lacks.
        return profundidad != 1 || (padre.name == "r" && e.properties.count("k") && e.properties.at("k") == "y");
    };
    EXPECT_EQ(resultado([&] { return XmlParser::ParseXmlText("<r><e k='n'>1</e><e k='y'>2</e></r>", suyo); }),
              "r(e=\"2\"{k:y})");

    // Refused elements count towards the depth limit.
    std::string deep = "<r>";
    // With r as the outermost element, these add up to one level more than the limit, so the last
    // a is the one that is reported.
    for (std::size_t i = 0; i < core::kMaximaProfundidad; ++i)
        deep += "<a>";
    // Refuses each element it is asked about, so the depth cannot be taken from the kept tree,
    // which does not grow.
    const XmlParser::Conservar nada = [](const XmlNode&, std::size_t, const XmlNode&) { return false; };
    // The limit is spelled out in this message, so a change of kMaximaProfundidad has to be made
    // here as well.
    EXPECT_EQ(resultado([&] { return XmlParser::ParseXmlText(deep, nada); }),
              "error: XmlParser: nested deeper than 256 at a");
}

// Trees are copied and freed recursively: a document nested past the limit is malformed, not a crash.
TEST(XmlParser, NestingPastTheDepthLimitIsMalformed)
{
    // Builds properly closed elements inside one another: nested(2) is "<a><a></a></a>". Depth is
    // then the only thing that can be wrong with the text.
    const auto nested = [](std::size_t depth) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i)
            text += "<a>";
        for (std::size_t i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    const auto deepest = XmlParser::ParseXmlText(nested(core::kMaximaProfundidad));
    ASSERT_TRUE(deepest);
    // The written form of the deepest allowed tree must stay within the limit and read back equal.
    // The line breaks the writer puts between tags do not spoil this, because blank text leaves no
    // value.
    EXPECT_EQ(XmlParser::ParseXmlText(core::escribirdocumento(*deepest)), deepest);
    // The first depth checks the exact bound; the second is far beyond it and has to be refused
    // with the same exception.
    for (const std::size_t depth : {core::kMaximaProfundidad + 1, std::size_t{100000}})
        EXPECT_THROW(XmlParser::ParseXmlText(nested(depth)), core::XmlParseError) << depth;
}

TEST(XmlParser, ParseArgsFindsNameEqualsQuotedValue)
{
    struct Case {
        std::string text;
        std::map<std::string, std::string> args;
    };
    // A value runs to the next quote of its own kind, and the other kind is plain content. In the
    // case with c="3, the value of a therefore ends at the quote after c=, which swallows b; the 3
    // is skipped and d is found next. A repeated name keeps its last value, and a value that never
    // closes gives no entry.
    const Case cases[] = {
        {" x='1' y=\"2\"", {{"x", "1"}, {"y", "2"}}},
        {" x = '1' y ='2' z= '3'", {}},
        {" data-v='3' n_um='5'", {{"v", "3"}, {"um", "5"}}}, // only the run right before "="
        {" a='1' a='2'", {{"a", "2"}}},
        {" a='it\"s' b=\"it's\"", {{"a", "it\"s"}, {"b", "it's"}}},
        {" a='x b=\"y\"'", {{"a", "x b=\"y\""}}},
        {" a=''", {{"a", ""}}},
        {" a='unterminated", {}},
        {" a=\"1 b='2' c=\"3 d='4'", {{"a", "1 b='2' c="}, {"d", "4"}}},
        {" a=\"1 b='2' c=\"3 d='4' e=\"5", {{"a", "1 b='2' c="}, {"d", "4"}}}, // an unclosed quote of one kind
        {" e=\"5 a='1'", {{"a", "1"}}},                                           // leaves the other readable
        {" v='&lt;&amp;amp;'", {{"v", "<&amp;"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlParser::ParseArgs(c.text), c.args) << c.text;
}

TEST(XmlParser, FromXmlStringDecodesOnceAndFoldsBytes)
{
    struct Case {
        std::string raw;
        std::string decoded;
    };
    // Numeric references are resolved before named entities: "&#x26;lt;" becomes "&lt;" and then
    // "<". What "&amp;" yields is not read again, so "&amp;lt;" stops at "&lt;". Folding comes
    // after the references, as "&#241;" ends as n. The literal "Espa\xF1" "a" is split because a
    // hex escape takes in every hex digit that follows, and the a would become part of it.
    const Case cases[] = {
        {"&amp;lt;", "&lt;"},
        {"&quot;&apos;&gt;&lt;&amp;", "\"'><&"},
        {"&#xE9;", "e"},
        {"&#xe9;&#233;&#x00E9;", "eee"},
        {"&#x41;&#66;", "AB"},
        {"&#x26;lt;", "<"},       // a reference that yields "&" completes a later entity
        {"&#38;#65;", "&#65;"},   // but each step runs once
        {"&#x100;", "&#x100;"},   // not a byte: kept as written
        {"&#256;&#99999999999999999999;", "&#256;&#99999999999999999999;"},
        {"&#x;&#xZZ;&#65 &#;", "&#x;&#xZZ;&#65 &#;"},
        {"&unknown; & x", "&unknown; & x"},
        {"1\xAA", "1."},
        {"Espa\xF1" "a", "Espana"},
        {"\xF1\xD1\xE7\xC7\xE0\xE1\xC0\xC1\xE8\xE9\xC8\xC9\xEC\xED\xCC\xCD\xF2\xF3\xD2\xD3\xF9\xFA\xD9\xDA\xAA",
         "nNcCaaAAeeEEiiIIooOOuuUU."},
        {"\xC3\xA9", "\xC3\xA9"}, // UTF-8 passes: C3 and A9 are not folded
        {"&#xAA;&#241;", ".n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlParser::FromXmlString(c.raw), c.decoded) << c.raw;
}

TEST(XmlParser, ToXmlStringEscapesAndDecodesBack)
{
    struct Case {
        std::string text;
        std::string escaped;
    };
    // Apostrophes and tabs stay as they are, while a line feed, other control bytes and bytes past
    // ASCII become hexadecimal references in capitals without leading zeros: byte 01 gives
    // "&#x1;".
    const Case cases[] = {
        {"a&b", "a&amp;b"},
        {"<x>", "&lt;x&gt;"},
        {"\"q\" it's", "&quot;q&quot; it's"},
        {"line\nbreak", "line&#xA;break"},
        {"tab\there", "tab\there"},
        {std::string("\x01\x7F", 2), "&#x1;&#x7F;"},
        {"caf\xE9", "caf&#xE9;"},
        {"Score: 1.000 (#1)!", "Score: 1.000 (#1)!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmlParser::ToXmlString(c.text), c.escaped) << c.text;
        if (c.text.find('\xE9') == std::string::npos) { // folding changes accented letters on the way back
            EXPECT_EQ(XmlParser::FromXmlString(c.escaped), c.text) << c.text;
        }
    }
}

TEST(Escribirnodos, WritesLeavesOnOneLineAndBranchesOnSeveral)
{
    XmlNode orden = leaf("orden", "1");
    orden.properties["ignored"] = "x"; // attributes of children are not written
    const XmlNode tour = branch("tour", {branch("puntuacion", {orden}), leaf("nombre", "Ana"), leaf("vacio", "")});
    // Only what lies below the given node is written, so no tour tag appears here. A leaf with an
    // empty value still gets both of its tags.
    EXPECT_EQ(core::escribirnodos(tour), "<puntuacion>\n"
                                         "<orden>1</orden>\n"
                                         "</puntuacion>\n"
                                         "<nombre>Ana</nombre>\n"
                                         "<vacio></vacio>\n");

    XmlNode root = tour;
    // Given out of order on purpose: the writer puts attributes in name order, so b comes before
    // numeroversion.
    root.properties = {{"numeroversion", "2.0"}, {"b", "x"}};
    EXPECT_EQ(core::escribirdocumento(root), "<?xml version='1.0'?>\n"
                                             "<tour b='x' numeroversion='2.0'>\n" + core::escribirnodos(tour) +
                                                 "</tour>\n");
}

TEST(Escribirnodos, WriteThenParseGivesTheSameTree)
{
    XmlNode root = branch("puntuaciones", {
        branch("puntuacion", {leaf("orden", "1"), leaf("nombre", "  Ana  "), leaf("puntos", "12500")}),
        branch("puntuacion", {leaf("orden", "2"), leaf("nombre", ""), leaf("fic_lua", "patos")}),
        branch("p_siguiente_nombre", {}),
    });
    root.properties["numeroversion"] = "2.0";
    const auto parsed = XmlParser::ParseXmlText(core::escribirdocumento(root));
    ASSERT_TRUE(parsed);
    // Three things come back changed: the empty nombre is read as having no value, fic_lua is
    // shortened to fic and p_siguiente_nombre to p. The blanks around Ana survive because the text
    // is not blank as a whole.
    EXPECT_EQ(dump(*parsed), "puntuaciones{numeroversion:2.0}("
                             "puntuacion(orden=\"1\",nombre=\"  Ana  \",puntos=\"12500\"),"
                             "puntuacion(orden=\"2\",nombre,fic=\"patos\"),"
                             "p)");
}

// Resource, documents and temporary folders in a fresh place per test.
class XmlFilesTest : public ::testing::Test {
protected:
    static fs::path fresh_base()
    {
        // The process id and the test's name keep test programs that run at the same time out of
        // each other's folders. The fixture is built while its test is current, so info is set
        // here.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return fs::temp_directory_path() / ("tarvexa-xml-" + std::to_string(getpid()) + "-" + info->name());
    }
    void SetUp() override
    {
        // Clears what an earlier run with the same process id may have left. Only res and doc are
        // created; tmp is not.
        fs::remove_all(base_);
        fs::create_directories(base_ / "res");
        fs::create_directories(base_ / "doc");
    }
    void TearDown() override
    {
        // The hook is set through a free function and outlives the test body, and one test's hook
        // refers to that body's local variables, so it must not stay installed.
        platform::set_write_fault_hook({});
        fs::remove_all(base_);
    }

    fs::path path(Folder folder, const std::string& name) const { return folders_.root(folder) / name; }
    void put(Folder folder, const std::string& name, const std::string& bytes) const
    {
        // Binary mode keeps line feeds and zero bytes as given. The unnamed stream closes at the
        // end of the statement, so the file is complete before the next call reads it.
        std::ofstream(path(folder, name), std::ios::binary) << bytes;
    }
    std::optional<std::string> bytes(Folder folder, const std::string& name) const
    {
        // A missing file gives nullopt, so a test can compare "no file" like any other content.
        return platform::read_file(path(folder, name));
    }

    fs::path base_ = fresh_base(); // declared before folders_, which is built from it
    platform::Folders folders_{base_ / "res", base_ / "doc", base_ / "tmp"};
};

TEST_F(XmlFilesTest, FicherovacioIsTrueForMissingAndZeroByteFiles)
{
    struct Case {
        const char* name;
        std::optional<std::string> content; // nullopt: no file
        bool empty;
    };
    // Emptiness is a matter of size, not of content: a single line feed already makes a file count
    // as not empty.
    const Case cases[] = {
        {"missing.xml", std::nullopt, true},
        {"zero.xml", "", true},
        {"newline.xml", "\n", false},
        {"full.xml", "<a/>", false},
        {"../escape.xml", std::nullopt, true},
    };
    for (const auto& c : cases) {
        if (c.content)
            put(Folder::Documents, c.name, *c.content);
        EXPECT_EQ(core::ficherovacio(folders_, c.name, Folder::Documents), c.empty) << c.name;
    }
}

TEST_F(XmlFilesTest, CopiarficheroCopiesOnlyANonEmptySource)
{
    struct Case {
        std::optional<std::string> source;
        std::optional<std::string> target_before;
        bool copied;
    };
    const Case cases[] = {
        {std::nullopt, "kept", false},
        {"", "kept", false},
        {"", std::nullopt, false},
        {"<a>1</a>", "a longer old target", true},
        {"<a>1</a>", std::nullopt, true},
    };
    for (const auto& c : cases) {
        // Both files go before each case, so a nullopt really means no file and nothing is carried
        // over from the case before.
        fs::remove(path(Folder::Resource, "s.xml"));
        fs::remove(path(Folder::Documents, "s.xml"));
        if (c.source)
            put(Folder::Resource, "s.xml", *c.source);
        if (c.target_before)
            put(Folder::Documents, "s.xml", *c.target_before);
        EXPECT_EQ(core::copiarfichero(folders_, "s.xml", Folder::Resource, "s.xml", Folder::Documents), c.copied);
        // A refused copy must leave the target as it was, even if that means absent. After a copy
        // the bytes must equal the source exactly, so nothing of the longer old target may remain
        // at the end.
        EXPECT_EQ(bytes(Folder::Documents, "s.xml"), c.copied ? c.source : c.target_before);
    }
}

TEST_F(XmlFilesTest, LoadFileReadsTheResourceFolderByDefault)
{
    put(Folder::Resource, "a.xml", "<a>res</a>");
    put(Folder::Documents, "a.xml", "<a>doc</a>");
    const XmlParser parser;
    // The same name holds different text in the two folders, so the value shows which one was
    // read.
    EXPECT_EQ(parser.loadFile("a.xml", folders_)->value, "res");
    EXPECT_EQ(parser.loadFile("a.xml", folders_, Folder::Documents)->value, "doc");

    // A missing file gives no root and a log entry, whereas malformed content throws, so callers
    // have to be ready for both.
    platform::LogCapture log;
    EXPECT_FALSE(parser.loadFile("missing.xml", folders_));
    EXPECT_TRUE(log.contains("missing.xml: No such file or directory")) << log.text();
    put(Folder::Resource, "bad.xml", "<a>");
    EXPECT_THROW(parser.loadFile("bad.xml", folders_), core::XmlParseError);
}

TEST_F(XmlFilesTest, FicherotemporalNamesTheSiblingOfEachFile)
{
    struct Case {
        const char* name;
        const char* temporary;
    };
    // Usually "tmp" goes in before the extension. puntuacionpatos.xml gets a fixed name instead,
    // though puntuaciontour.xml, which begins the same way, follows the usual pattern.
    const Case cases[] = {
        {"tourencurso.xml", "tourencursotmp.xml"},
        {"puntuaciontour.xml", "puntuaciontourtmp.xml"},
        {"settings.xml", "settingstmp.xml"},
        {"puntuacionpatos.xml", "ficheropuntuaciontmp.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::ficherotemporal(c.name), c.temporary);
}

TEST_F(XmlFilesTest, ReemplazarficheroNeverRemovesTheOldFileBeforeTheRename)
{
    const std::string old_doc = "<?xml version='1.0'?>\n<tour>\n<orden>1</orden>\n</tour>\n";
    const std::string new_doc = "<?xml version='1.0'?>\n<tour>\n<orden>2</orden>\n</tour>\n";
    put(Folder::Documents, "tourencurso.xml", old_doc);

    // While the new bytes are being written, the old file is still there, whole.
    int writes = 0;
    // The hook runs in the middle of the replacement, the one moment when the old file could be
    // missing or half written. Returning true lets the write go on.
    platform::set_write_fault_hook([&](std::size_t) {
        ++writes;
        EXPECT_EQ(bytes(Folder::Documents, "tourencurso.xml"), old_doc);
        return true;
    });
    EXPECT_TRUE(core::reemplazarfichero(folders_, "tourencurso.xml", new_doc));
    // Without this, a hook that was never called would let the check inside it pass unnoticed.
    EXPECT_GT(writes, 0);
    EXPECT_EQ(bytes(Folder::Documents, "tourencurso.xml"), new_doc);
    EXPECT_FALSE(fs::exists(path(Folder::Documents, "tourencursotmp.xml")));

    // A full disk leaves the file as it was.
    platform::set_write_fault_hook([](std::size_t) { return false; });
    platform::LogCapture log;
    // The refused write offers different bytes from those stored, so a partial or completed
    // replacement would show in the next check.
    EXPECT_FALSE(core::reemplazarfichero(folders_, "tourencurso.xml", old_doc));
    EXPECT_EQ(bytes(Folder::Documents, "tourencurso.xml"), new_doc);
    EXPECT_FALSE(fs::exists(path(Folder::Documents, "tourencursotmp.xml")));
    EXPECT_EQ(log.count("Cannot replace"), 1);
}

TEST_F(XmlFilesTest, DamagedDocumentIsKeptAsideAndReadAsMissing)
{
    // Text without any element in a file that is not empty counts as damage as well, unlike the
    // zero-byte file further down, which stays in place.
    const std::string damaged[] = {
        "<settings><a></settings>",
        "<?xml version='1.0'?>\n<settings numeroversion='2.0'>\n<dificultad>",
        "</settings>",
        std::string(64, '\0'), // a power cut can leave zeros and no element
    };
    for (const auto& content : damaged) {
        // An earlier copy would push the next one to a numbered name, and the check of the plain
        // ".damaged" name would then read the wrong bytes.
        fs::remove(path(Folder::Documents, "settings.xml.damaged"));
        put(Folder::Documents, "settings.xml", content);
        platform::LogCapture log;
        EXPECT_FALSE(core::cargardocumento(folders_, "settings.xml"));
        EXPECT_TRUE(core::ficherovacio(folders_, "settings.xml", Folder::Documents));
        EXPECT_EQ(bytes(Folder::Documents, "settings.xml.damaged"), content);
        // Counting line feeds checks that exactly one line was logged. The capture is new in each
        // round, so earlier rounds do not add to it.
        EXPECT_EQ(log.count("\n"), 1) << log.text();
        EXPECT_TRUE(log.contains("settings.xml.damaged")) << log.text();
    }

    // Sound and empty files are left where they are.
    put(Folder::Documents, "ok.xml", "<a>1</a>");
    EXPECT_EQ(core::cargardocumento(folders_, "ok.xml")->value, "1");
    put(Folder::Documents, "empty.xml", "");
    EXPECT_FALSE(core::cargardocumento(folders_, "empty.xml"));
    EXPECT_TRUE(fs::exists(path(Folder::Documents, "empty.xml")));
    EXPECT_FALSE(fs::exists(path(Folder::Documents, "ok.xml.damaged")));
    EXPECT_FALSE(fs::exists(path(Folder::Documents, "empty.xml.damaged")));
}

// Each damage keeps its own copy: the bytes of an earlier damaged file are never written over.
TEST_F(XmlFilesTest, EveryDamagedCopyIsKeptBesideTheEarlierOnes)
{
    const std::string contents[] = {"<a><b></a>", "</a>", "<a>"};
    for (const auto& content : contents) {
        put(Folder::Documents, "puntuacion_bolas.xml", content);
        EXPECT_FALSE(core::cargardocumento(folders_, "puntuacion_bolas.xml"));
    }
    // The first copy takes the plain suffix and numbering starts at 2, so the order of contents
    // decides which name each one gets.
    EXPECT_EQ(bytes(Folder::Documents, "puntuacion_bolas.xml.damaged"), contents[0]);
    EXPECT_EQ(bytes(Folder::Documents, "puntuacion_bolas.xml.damaged.2"), contents[1]);
    EXPECT_EQ(bytes(Folder::Documents, "puntuacion_bolas.xml.damaged.3"), contents[2]);
    EXPECT_FALSE(fs::exists(path(Folder::Documents, "puntuacion_bolas.xml")));
}

TEST_F(XmlFilesTest, SembrardocumentoSeedsMissingEmptyAndDamagedCopies)
{
    struct Case {
        const char* label;
        std::optional<std::string> stored; // nullopt: no documents copy
        bool seeded;
        const char* value;
    };
    const std::string seed = "<?xml version='1.0'?>\n<a>seed</a>\n";
    const Case cases[] = {
        {"missing", std::nullopt, true, "seed"},
        {"empty", "", true, "seed"},
        {"damaged", "<a><b></a>", true, "seed"},
        {"stored", "<a>player</a>", false, "player"},
    };
    put(Folder::Resource, "p.xml", seed);
    // The aside copy of p.xml is not removed between cases; only the damaged case makes one, and
    // the check after the loop reads it.
    for (const auto& c : cases) {
        fs::remove(path(Folder::Documents, "p.xml"));
        if (c.stored)
            put(Folder::Documents, "p.xml", *c.stored);
        platform::LogCapture log;
        const auto result = core::sembrardocumento(folders_, "p.xml");
        EXPECT_EQ(result.seeded, c.seeded) << c.label;
        ASSERT_TRUE(result.root) << c.label;
        EXPECT_EQ(result.root->value, c.value) << c.label;
        if (c.seeded) {
            EXPECT_EQ(bytes(Folder::Documents, "p.xml"), seed) << c.label; // byte for byte
        }
    }
    // Seeding must set the damaged bytes aside before it writes the seed under the same name, or
    // they would be lost.
    EXPECT_EQ(bytes(Folder::Documents, "p.xml.damaged"), "<a><b></a>");
}

// What escribirnodos keeps of a tree: the root's attributes are written by escribirdocumento, others are not.
XmlNode without_child_attributes(XmlNode node, bool is_root = true)
{
    // Only the outermost call has is_root set, so r{a:1}(e{k:y}) becomes r{a:1}(e). The node is
    // taken by value, which leaves the caller's tree unchanged.
    if (!is_root)
        node.properties.clear();
    for (auto& c : node.child)
        c = without_child_attributes(std::move(c), false);
    return node;
}

// Every shipped document must survive a write and a re-read with its names, values and structure.
TEST(ShippedXml, EveryShippedFileRoundTrips)
{
    std::vector<fs::path> files;
    for (const fs::path& folder : {fs::path(TARVEXA_RESOURCE_DIR), fs::path(TARVEXA_SOURCE_DIR) / "assets"}) {
        std::error_code ec;
        // The error_code forms make a folder that is missing or cannot be read end the loop
        // instead of throwing.
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".xml")
                files.push_back(it->path());
    }
    // Reported as skipped, because a loop over no files would look like a pass.
    if (files.empty())
        GTEST_SKIP() << "no shipped XML files yet";
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const auto text = platform::read_file(file);
        ASSERT_TRUE(text);
        const auto first = XmlParser::ParseXmlText(*text);
        ASSERT_TRUE(first) << "no root element";
        const std::string written = core::escribirdocumento(*first);
        const auto second = XmlParser::ParseXmlText(written);
        ASSERT_TRUE(second);
        // The first tree loses its child attributes before the comparison, since the writer does
        // not keep them; names, values, order and root attributes have to match.
        EXPECT_EQ(dump(*second), dump(without_child_attributes(*first)));
        // Writing the re-read tree must give the same bytes, so repeated saves do not change a
        // document any further.
        EXPECT_EQ(core::escribirdocumento(*second), written);
    }
}

} // namespace
