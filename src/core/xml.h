#pragma once

#include "platform/storage/files.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// One parsed element. Children are addressed by position, counted from 1.
struct XmlNode {
    std::string name;
    std::optional<std::string> value; // absent when the element holds no non-blank text
    std::map<std::string, std::string> properties;
    std::vector<XmlNode> child;

    // Child at `position` (1 = first), or nullptr when there is none.
    const XmlNode* child_at(std::size_t position) const;
    XmlNode* child_at(std::size_t position);

    // The value, or "" when it is absent.
    std::string text() const { return value.value_or(std::string()); }

    bool operator==(const XmlNode&) const = default;
};

// The small documents of our own and the catalogue's records are read and built field by field: the text
// of a node's child at a 1-based position ("" when there is none), a node holding only text, and an element
// of such nodes.
std::string campo(const XmlNode& nodo, std::size_t posicion);
XmlNode hoja(std::string nombre, std::string valor);
XmlNode elemento(std::string nombre, std::vector<XmlNode> hijos);

// Elements nested deeper than this make a document malformed: the game's own are four levels deep.
inline constexpr std::size_t kMaximaProfundidad = 256;

// Malformed nesting; what() is the exact message ("XmlParser: unclosed settings", ...).
class XmlParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The tolerant parser. It keeps no state between calls, so one object serves any number of documents.
class XmlParser {
public:
    // Bounds a read to what its reader uses. Asked at each start tag with the kept element `padre` it opens in
    // (holding the children closed so far), its depth (1 for the root's children) and the new element (its name
    // and attributes). An element it refuses is still checked for nesting, but neither it nor anything inside
    // it is kept or decoded. Only the first element outside everything, the root, is ever kept at depth 0.
    using Conservar = std::function<bool(const XmlNode& padre, std::size_t profundidad, const XmlNode& elemento)>;

    // Parses a file as it reads it, never holding it whole. A file that cannot be opened is logged and gives
    // nothing. Throws XmlParseError on malformed nesting.
    std::optional<XmlNode> loadFile(std::string_view name, const platform::Folders& folders,
                                    platform::Folder folder = platform::Folder::Resource) const;

    // The root element of a document, or nothing when the text holds no element.
    // Throws XmlParseError on malformed nesting.
    static std::optional<XmlNode> ParseXmlText(std::string_view text);
    static std::optional<XmlNode> ParseXmlText(std::string_view text, const Conservar& conservar);

    // The attributes of a tag's raw attribute text (name='value' or name="value", no spaces around "=").
    static std::map<std::string, std::string> ParseArgs(std::string_view text);

    // Character references, the five entities (once) and the byte-wise accent folding.
    static std::string FromXmlString(std::string_view text);

    // Escapes a text for use inside XML; the game's own writers do not use it.
    static std::string ToXmlString(std::string_view text);
};

// The parser fed a document in pieces of any size, as a file is read, so that the file is never held whole
// beside its tree; the result (or the error raised) is the same however the text is split. A text run is
// decoded once the tag after it is complete, and a tag once its ">" has arrived.
class AnalizadorXml {
public:
    explicit AnalizadorXml(XmlParser::Conservar conservar = {});

    // The next piece. Throws XmlParseError on malformed nesting.
    void alimentar(std::string_view trozo);
    // After the last piece: the root, or nothing when the text held no element. Throws XmlParseError.
    std::optional<XmlNode> terminar();

    struct Tag;

private:
    void analizar(bool final);
    void saltar();
    bool siguiente(Tag& tag, bool final);
    bool esperar(std::size_t lt, std::size_t gtdesde);
    void procesar(const Tag& tag);
    bool conservado(const XmlNode& node) const;

    XmlParser::Conservar conservar_;
    std::string texto_;                  // the bytes from the first text run not yet consumed
    std::size_t pos_ = 0;                // start of that run in texto_
    std::size_t lt_ = std::string::npos; // a "<" that the bytes so far end inside
    std::size_t gtdesde_ = 0;            // where the search for its ">" resumes
    std::size_t busqueda_ = 0;           // no "<" before this can start a tag
    // The bottom of the stack is a placeholder: whatever lies outside the root (the declaration) dies with it.
    std::vector<XmlNode> pila_ = std::vector<XmlNode>(1);
    std::vector<std::string> saltados_; // open elements inside one that is not kept, innermost last
};

// True when the file cannot be read or is empty.
bool ficherovacio(const platform::Folders& folders, std::string_view name, platform::Folder folder);

// Copies the source's bytes over the target when the source could be read and is not empty.
// Returns true when the target was written.
bool copiarfichero(const platform::Folders& folders, std::string_view source, platform::Folder source_folder,
                   std::string_view target, platform::Folder target_folder);

// The recursive writer: the children of `node`, one start tag, value or line break, children, end tag each.
// Nothing is escaped and attributes of the children are not written.
void escribirnodos(const XmlNode& node, std::string& out);
std::string escribirnodos(const XmlNode& node);

// A whole document: the declaration line, the root's start tag with its attributes in single quotes,
// escribirnodos of the root, the root's end tag.
std::string escribirdocumento(const XmlNode& root);

// The temporary sibling used when `name` is replaced: "tourencursotmp.xml", "puntuaciontourtmp.xml",
// "settingstmp.xml", and "ficheropuntuaciontmp.xml" for every per-screen score file.
std::string_view ficherotemporal(std::string_view name);

// Removes the temporary siblings a write cut short (a kill, a power cut) left in the documents folder:
// the one registry of them (the XML documents', the daily files', the preferences', the replays index's,
// and every NAME.replay.tmp in "replays/"). The --record file's own is removed by the run that records.
void limpiartemporales(const platform::Folders& folders);

// Replaces the documents-folder file `name` with `document` through `temporary`; the old file stays intact
// on any failure. Returns true when the new document is in place.
bool reemplazarfichero(const platform::Folders& folders, std::string_view name, std::string_view temporary,
                       std::string_view document);
bool reemplazarfichero(const platform::Folders& folders, std::string_view name, std::string_view document);

// Moves the documents-folder file `name`, found damaged for `reason`, aside with one log line, so that the
// next read finds it missing. It is kept as NAME + ".damaged", or, when an earlier damaged copy is already
// there, as NAME + ".damaged.2", ".damaged.3" and so on: a damaged copy is the player's only trace of what
// the file held and is never overwritten.
void apartardanado(const platform::Folders& folders, std::string_view name, std::string_view reason);

// Parses a documents-folder file as it reads it, keeping what `conservar` keeps (everything when empty).
// One that exists but cannot be parsed is set aside by apartardanado, and reported missing, so the caller
// proceeds as for a missing file.
std::optional<XmlNode> cargardocumento(const platform::Folders& folders, std::string_view name,
                                       const XmlParser::Conservar& conservar = {});

struct DocumentoSembrado {
    std::optional<XmlNode> root;
    bool seeded = false; // the documents copy was missing, empty or damaged and was copied from the resources
};

// The seeding idiom: a missing, empty or damaged documents copy of `name` is replaced by the resource
// copy of the same name, then the documents copy is parsed.
DocumentoSembrado sembrardocumento(const platform::Folders& folders, std::string_view name,
                                   const XmlParser::Conservar& conservar = {});

} // namespace core
