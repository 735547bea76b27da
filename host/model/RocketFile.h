// The file a sync editor saves its tracks in (XML), and its tracks as the
// timeline's. The layout is the editor's own:
//
//   <sync rows="128">                 (older files: the root is <tracks>)
//     <tracks>
//       <track name="clear:Red">
//         <key row="0" value="0.25" interpolation="1"/>
//       </track>
//     </tracks>
//     <bookmarks> <bookmark row="16"/> </bookmarks>
//   </sync>
//
// rows: how many rows the editor shows; row: a whole number from 0; value: a
// 32-bit float; interpolation: 0 step, 1 linear, 2 smooth, 3 ramp (SyncRows.h).
// Elements beside <tracks> (bookmarks) are left alone, as the editor reads
// them; inside it, anything but <track> and <key> is refused.
//
// A timeline names such a file with [timeline] tracks = "FILE" (relative to
// the working directory); its tracks drive the parameters that no [[track]]
// of the timeline drives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "EffectCatalog.h"
#include "SyncRows.h"
#include "Timeline.h"

namespace fxhost {

struct RocketTrack {
    std::string name;  // "ID:KEY" (UTF-8)
    int line = 0;
    std::vector<RowKey> keys;  // ascending rows, one a row
};

struct RocketDocument {
    std::uint32_t rows = 0;  // rows the editor shows; 0 when the file does not say
    std::vector<RocketTrack> tracks;  // file order; names unique
};

// Largest file read, bytes: far above any editor's save.
constexpr std::uintmax_t kMaxRocketFileSize = 64u << 20;

// Throws TimelineError "source:line: reason" for text that is not well-formed
// XML or not of the layout above (a key without a whole row, a value that is
// not a finite number, an interpolation of 4 or more, two keys on one row, two
// tracks of one name). Builds without an XML library (the Windows host)
// refuse every file.
RocketDocument ParseRocketFile(std::string_view text, const std::string& source);
// Reads `path` (at most kMaxRocketFileSize); the refusals above, and "path:
// cannot open ..." for a file that cannot be read.
RocketDocument ReadRocketFile(const std::string& path);
// The document in the editor's layout, UTF-8, each value the shortest text
// that reads back as its float.
std::string RocketFileText(const RocketDocument& document);

// The tracks of `document` (named `source`) for `timeline`: one per track with
// keys (tracks without keys are left out, whatever their names, as the editor
// keeps every track it was ever asked for). Throws TimelineError by the
// editor's line for a name that is not ID:KEY of an instance (with the name
// meant), a parameter no track may drive, or a key that is not step on a
// parameter of true / false or text.
std::vector<Track> RocketTracks(const RocketDocument& document, const std::string& source, const Timeline& timeline,
                                const EffectCatalog& catalog);

// Adds the tracks of the timeline's tracks file for the parameters that no
// [[track]] drives; nothing when it names none. Throws TimelineError as
// ReadRocketFile and RocketTracks do.
void AddTrackFileTracks(Timeline& timeline, const EffectCatalog& catalog);

}  // namespace fxhost
