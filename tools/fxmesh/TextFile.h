// Reading other people's text files (OBJ, MTL) whole, for line readers that
// take UTF-8 or ASCII only.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fx::tools {

// Why `bytes` (a whole file) is not UTF-8 or ASCII text: "is UTF-16; save it
// as UTF-8 or ASCII" (by its byte-order mark, or by the NULs that ASCII
// characters get in UTF-16), the same for UTF-32, or "holds NUL bytes: it is
// not a text file"; empty when it is text.
std::string TextEncodingFault(std::string_view bytes);

// Reads `path` whole into `text`, without a leading UTF-8 byte-order mark
// (which would hide the first line's keyword). False with `error` set to
// "PATH: reason" when it cannot be opened or read, or is not text
// (TextEncodingFault).
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);

// Text files read once each (ReadTextFile), however many passes ask for them:
// the OBJ check and the import read the same OBJ and MTL files.
class TextFiles {
public:
    // The text of `path` as ReadTextFile gives it, or null with `error` set as
    // it sets it; a path asked for before gives its first result again. The
    // text lives as long as this object.
    const std::string* Read(const std::string& path, std::string& error);

private:
    struct Result {
        bool read = false;
        std::string text;   // when read
        std::string error;  // when not
    };
    std::map<std::string, Result> files_;  // by path as given
};

// The words of an OBJ or MTL line (split at white space), its comment ('#' on) dropped.
std::vector<std::string> Words(std::string_view line);

}  // namespace fx::tools
