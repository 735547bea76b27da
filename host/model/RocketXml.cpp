// ParseRocketFile through TinyXML-2, which gives every element and attribute
// its line and expands no entities beyond XML's own (no DTD is followed), and
// stops at a fixed nesting depth.
#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

#include "RocketFile.h"

namespace fxhost {
namespace {

// Holds a reference to the caller's source name, so it must not outlive it; ParseRocketFile keeps
// both alive for the whole parse.
struct Refusal {
    const std::string& source;

    // [[noreturn]] lets each check's caller go on using the read value without an else branch.
    [[noreturn]] void At(int line, const std::string& reason) const {
        throw TimelineError(source + ":" + std::to_string(line) + ": " + reason);
    }
};

// "XML_ERROR_MISMATCHED_ELEMENT" as "mismatched element".
std::string ErrorPhrase(const char* name) {
    std::string phrase(name);
    // The longer prefix is tried first, so "XML_ERROR_" is removed whole rather than leaving
    // "error".
    for (const char* prefix : {"XML_ERROR_", "XML_"})
        if (phrase.rfind(prefix, 0) == 0) {
            phrase.erase(0, std::strlen(prefix));
            break;
        }
    for (char& c : phrase) c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return phrase;
}

// The view points into the attribute's own text and is valid while the XML document lives. " 1 "
// reads as 1.
std::string_view Trimmed(const char* text) {
    std::string_view view(text);
    while (!view.empty() && std::isspace(static_cast<unsigned char>(view.front()))) view.remove_prefix(1);
    while (!view.empty() && std::isspace(static_cast<unsigned char>(view.back()))) view.remove_suffix(1);
    return view;
}

// The editor's rows and codes are C ints: whole numbers from 0, no sign.
std::uint32_t Whole(const Refusal& refuse, const tinyxml2::XMLAttribute& attribute, std::uint32_t most) {
    const std::string_view text = Trimmed(attribute.Value());
    std::uint32_t number = 0;
    // from_chars for an unsigned type takes no sign, and the whole trimmed text must be used, so
    // "-1", "+1", "1.5" and "1x" all fail. An overflowing number fails through ec.
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || read.ec != std::errc() || read.ptr != text.data() + text.size() || number > most)
        refuse.At(attribute.GetLineNum(), std::string(attribute.Name()) + " must be a whole number from 0 to " +
                                              std::to_string(most) + ", not '" + attribute.Value() + "'");
    return number;
}

float Value(const Refusal& refuse, const tinyxml2::XMLAttribute& attribute) {
    const std::string_view text = Trimmed(attribute.Value());
    float number = 0;
    // from_chars accepts "inf" and "nan", which isfinite then refuses, and it reports an
    // out-of-range "1e39" through ec.
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || read.ec != std::errc() || read.ptr != text.data() + text.size() || !std::isfinite(number))
        refuse.At(attribute.GetLineNum(),
                  std::string("value must be a finite 32-bit number, not '") + attribute.Value() + "'");
    return number;
}

RowKey ReadKey(const Refusal& refuse, const tinyxml2::XMLElement& element) {
    RowKey key;
    key.line = element.GetLineNum();
    bool row = false, value = false;
    for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        const std::string name = attribute->Name();
        if (name == "row") {
            // Rows are capped at the largest C int, as the editor's rows are ints.
            key.row = Whole(refuse, *attribute, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()));
            row = true;
        } else if (name == "value") {
            key.value = Value(refuse, *attribute);
            value = true;
        } else if (name == "interpolation") {
            // Whole caps the code at kRowCodes - 1 before it is narrowed to a byte.
            key.code = static_cast<std::uint8_t>(Whole(refuse, *attribute, kRowCodes - 1));
        } else {
            refuse.At(attribute->GetLineNum(),
                      "unknown attribute '" + name + "' of a <key> (row, value, interpolation)");
        }
    }
    // The editor reads a missing interpolation as 0, step.
    if (!row || !value) refuse.At(key.line, "a <key> needs a row and a value");
    return key;
}

RocketTrack ReadTrack(const Refusal& refuse, const tinyxml2::XMLElement& element) {
    RocketTrack track;
    track.line = element.GetLineNum();
    // Any attribute other than name is refused before the name is read.
    for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
        if (std::string(attribute->Name()) != "name")
            refuse.At(attribute->GetLineNum(),
                      std::string("unknown attribute '") + attribute->Name() + "' of a <track> (name)");
    const char* name = element.Attribute("name");
    // A missing name and an empty name are refused alike.
    if (name == nullptr || *name == '\0') refuse.At(track.line, "a <track> without a name");
    track.name = name;
    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::string(child->Name()) != "key")
            refuse.At(child->GetLineNum(), std::string("unknown element <") + child->Name() + "> in a <track> (key)");
        track.keys.push_back(ReadKey(refuse, *child));
    }
    // The sort is stable, so keys of one row keep file order, and any duplicate row then sits next
    // to its twin for the loop below.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const RowKey& a, const RowKey& b) { return a.row < b.row; });
    for (std::size_t i = 1; i < track.keys.size(); ++i)
        if (track.keys[i].row == track.keys[i - 1].row)
            refuse.At(std::max(track.keys[i].line, track.keys[i - 1].line),
                      "two keys on row " + std::to_string(track.keys[i].row) + " of '" + track.name + "' (lines " +
                          std::to_string(std::min(track.keys[i].line, track.keys[i - 1].line)) + " and " +
                          std::to_string(std::max(track.keys[i].line, track.keys[i - 1].line)) + ")");
    return track;
}

void ReadTracks(const Refusal& refuse, const tinyxml2::XMLElement& tracks, RocketDocument& document) {
    for (const tinyxml2::XMLElement* child = tracks.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::string(child->Name()) != "track")
            refuse.At(child->GetLineNum(), std::string("unknown element <") + child->Name() + "> in <tracks> (track)");
        RocketTrack track = ReadTrack(refuse, *child);
        // document.tracks gathers across ReadTracks calls, so names must be unique even across two
        // <tracks> elements.
        for (const RocketTrack& other : document.tracks)
            if (other.name == track.name)
                refuse.At(track.line, "a second track '" + track.name + "' (the first at line " +
                                          std::to_string(other.line) + ")");
        document.tracks.push_back(std::move(track));
    }
}

}  // namespace

RocketDocument ParseRocketFile(std::string_view text, const std::string& source) {
    const Refusal refuse{source};
    // The true argument expands XML's own entities such as &amp;. Whitespace in values is
    // preserved, and Trimmed handles it for numbers.
    tinyxml2::XMLDocument xml(true, tinyxml2::PRESERVE_WHITESPACE);
    if (xml.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        refuse.At(std::max(1, xml.ErrorLineNum()), "not well-formed XML (" + ErrorPhrase(xml.ErrorName()) + ")");
    const tinyxml2::XMLElement* root = xml.RootElement();
    // Text that parses but holds no element, e.g. only a declaration or a comment, has no root.
    if (root == nullptr) refuse.At(1, "no element: a sync editor's file holds <sync>");
    RocketDocument document;
    const std::string rootName = root->Name();
    // Older files have <tracks> at the root and no rows attribute, so rows stays 0.
    if (rootName == "tracks") {
        ReadTracks(refuse, *root, document);
        return document;
    }
    if (rootName != "sync")
        refuse.At(root->GetLineNum(),
                  "the root element is <" + rootName + ">; a sync editor's file has <sync> (or <tracks>)");
    // rows is optional, and other attributes of <sync> are not checked.
    if (const tinyxml2::XMLAttribute* rows = root->FindAttribute("rows"))
        document.rows = Whole(refuse, *rows, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()));
    // Each <tracks> child is read in turn; other elements under <sync>, such as bookmarks, are
    // skipped.
    for (const tinyxml2::XMLElement* child = root->FirstChildElement("tracks"); child != nullptr;
         child = child->NextSiblingElement("tracks"))
        ReadTracks(refuse, *child, document);
    return document;
}

}  // namespace fxhost
