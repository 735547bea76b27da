// The studio as the demo of a sync editor (SyncProtocol.h): it connects to the
// editor, asks for one track per parameter a track may drive ("ID:KEY",
// host/model/SyncRows.h), and passes on what the editor says: its keys as the
// tracks of those parameters, seeks, pause and play, and when to save. It
// never blocks (the socket is non-blocking; partial messages wait in a buffer
// for the rest), reconnects every second while the editor is absent, and
// ignores with one warning each the messages it cannot use (a flood of them is
// said in part and counted). The editor's
// host name is looked up when the address is set, not while frames run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "SyncProtocol.h"
#include "host/model/EffectCatalog.h"
#include "host/model/SyncRows.h"
#include "host/model/Timeline.h"

namespace fxhost::studio {

// What the editor asked for since the last poll.
struct SyncUpdate {
    // Parameters whose keys in the editor changed, each as the track the
    // editor's keys make; a track without keys: the editor holds none now, the
    // parameter goes back to the timeline's own value or track.
    std::vector<Track> tracks;
    std::optional<std::uint32_t> row;  // seek to this row (the last one asked)
    std::optional<bool> paused;        // pause (true) or play (the last one asked)
    bool save = false;                 // write the editor's tracks into the timeline file
    std::vector<std::string> said;     // what happened, one line each ("sync: ...")
};

// The editor's keys of the tracks asked for, with the checks of each message
// against the timeline. No socket: SyncClient feeds it.
class EditorTracks {
public:
    // Follows a (new or reloaded) timeline: its rows (bpm, rows_per_beat, end)
    // and parameters. Returns the names of parameters not asked for before, in
    // order, appended to Names(): track numbers never change. A parameter that
    // is gone keeps its number, and its messages are ignored.
    std::vector<std::string> Follow(const Timeline& timeline, const EffectCatalog& catalog);
    // Takes one message. Returns why it is ignored ("" when taken): a key or
    // deletion for a track never asked for or gone, a key that is not a finite
    // number, a row after the timeline's end, a deletion where there is no key,
    // a track asked of the demo.
    std::string Apply(const SyncMessage& message, SyncUpdate& update);
    // A new connection: the editor sends every key again.
    void Forget();
    // The tracks whose keys differ from those last taken (see SyncUpdate);
    // `said` gets a line for a track of true / false or text whose keys the
    // editor interpolates (they only step), once per track.
    std::vector<Track> TakeChanged(std::vector<std::string>& said);

    const std::vector<std::string>& Names() const { return names_; }
    std::size_t KeyCount() const;
    // The byte length of the longest name asked for.
    std::size_t LongestName() const;

private:
    struct Slot {
        SyncTarget target;
        bool present = true;                     // in the timeline now
        std::map<std::uint32_t, RowKey> keys;    // by row
        std::map<std::uint32_t, RowKey> taken;   // as last taken
        bool changed = false;                    // keys or rows moved since last taken
        bool steppedSaid = false;
    };
    // The slot of `track`, or why there is none.
    Slot* SlotOf(std::uint32_t track, std::string& why);

    std::vector<Slot> slots_;       // in the order asked
    std::vector<std::string> names_;  // of slots_, index for index
    std::unordered_map<std::string, std::size_t> slotOf_;  // name -> index
    Timeline timing_;               // the timeline's rows and end (no instances)
};

class SyncClient {
public:
    SyncClient() = default;
    ~SyncClient();
    SyncClient(const SyncClient&) = delete;
    SyncClient& operator=(const SyncClient&) = delete;

    // Follows the editor at `address` ("HOST:PORT"; empty: none, off) for the
    // parameters of `timeline` (which needs a bpm); cheap when neither
    // changed, so it may be called every frame. A new address ends the
    // connection and looks the host up (the one call that may wait).
    void Follow(const std::string& address, const Timeline& timeline, const EffectCatalog& catalog);
    // Connects when due, sends what waits, reads what has arrived; never
    // waits. `now`: seconds on any steady clock.
    SyncUpdate Poll(double now);
    // The row the studio plays; sent while connected, when it changed.
    void ReportRow(std::uint32_t row);

    // "connected", "waiting" (for the editor: connecting, or absent), "off".
    const char* State() const;
    std::size_t KeyCount() const { return tracks_.KeyCount(); }
    const std::vector<std::string>& Names() const { return tracks_.Names(); }

private:
    enum class Stage { Off, Waiting, Connecting, Greeting, Connected };
    void Say(std::string line) { said_.push_back(std::move(line)); }
    // Parses and looks up address_: parsed_ and resolved_, or says why not.
    void Resolve();
    void Connect(double now);
    void Greeted(double now);
    void Read(double now, SyncUpdate& update);
    void Flush(double now);
    void Close();
    // Ends the connection for `reason` and waits a second before the next try.
    void Fail(const std::string& reason, double now);

    std::string address_;       // as followed
    // What the tracks asked for depend on in the timeline followed: its rows
    // and its instances (id, effect); compared every frame without allocating.
    Timeline followed_;
    std::vector<std::pair<std::string, std::string>> followedInstances_;
    std::optional<SyncAddress> parsed_;
    std::vector<std::vector<std::uint8_t>> resolved_;  // socket addresses of the host, raw
    std::vector<int> families_;
    std::size_t attempt_ = 0;   // connection attempts, for trying each address in turn
    Stage stage_ = Stage::Off;
    int socket_ = -1;
    double stageSince_ = 0;     // when the current stage began
    double nextAttempt_ = 0;
    double lastTraffic_ = 0;    // when bytes last arrived
    bool settling_ = false;     // the editor's first keys are arriving: tracks wait for them all
    bool absenceSaid_ = false;  // the editor's absence was said since it was last there
    std::optional<SyncDecoder> decoder_;
    std::string out_;           // bytes waiting to be sent
    std::optional<std::uint32_t> rowSent_;
    EditorTracks tracks_;
    std::vector<std::string> said_;
};

}  // namespace fxhost::studio
