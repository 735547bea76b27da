/*
 * Follows a sync editor over a non-blocking TCP connection, driven once per frame by Poll.
 * SyncClient steps through Off, Waiting, Connecting, Greeting and Connected. Follow sets the
 * address and timeline, and looks the host up only when the address changes. Connect queues the
 * greeting, Read feeds bytes to the decoder and passes each message to EditorTracks::Apply, and
 * Flush drains out_. Fail closes the socket and schedules another attempt a second later.
 * EditorTracks keeps one slot per parameter, indexed by the editor's track number, and turns
 * changed keys into Tracks. Lines to report gather in said_ and leave with each SyncUpdate.
 */
#include "SyncClient.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/model/Text.h"

namespace fxhost::studio {
namespace {

constexpr double kRetrySeconds = 1;       // between two attempts to reach the editor
constexpr double kConnectSeconds = 3;     // a connection not made by then is given up
constexpr double kGreetingSeconds = 3;    // an editor that has not greeted by then is left
// The editor answers every track asked at once; its keys are taken together
// once it has been quiet this long (or after kSettleMostSeconds), so that a
// reconnection does not hand the parameters back to the timeline meanwhile.
constexpr double kSettleQuietSeconds = 0.1;
constexpr double kSettleMostSeconds = 1;
// With kMostReadPerPoll at 256 KiB, a poll reads at most 64 full chunks.
constexpr std::size_t kReadChunk = 4096;
constexpr std::size_t kMostReadPerPoll = 256 * 1024;  // a flooding editor cannot hold up a frame
constexpr std::size_t kMostUnsent = 1 << 20;          // an editor that reads nothing is left
constexpr std::size_t kMostSaidPerPoll = 20;          // messages ignored in one poll beyond these are counted

// Values are compared byte for byte, so 0.0 and -0.0 count as different keys; the fourth RowKey
// field is not compared.
bool SameKey(const RowKey& a, const RowKey& b) {
    return a.row == b.row && a.code == b.code && std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

// Maps of different sizes are unequal; otherwise keys are paired in row order.
bool SameKeys(const std::map<std::uint32_t, RowKey>& a, const std::map<std::uint32_t, RowKey>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return SameKey(x.second, y.second); });
}

std::string Ignored(const std::string& why) { return "sync: ignored: " + why; }

}  // namespace

std::vector<std::string> EditorTracks::Follow(const Timeline& timeline, const EffectCatalog& catalog) {
    // This is computed before timing_ is overwritten, so it compares the old rows with the new.
    const bool rowsMoved = timing_.bpm != timeline.bpm || timing_.rowsPerBeat != timeline.rowsPerBeat;
    timing_.start = timeline.start;
    timing_.end = timeline.end;
    timing_.bpm = timeline.bpm;
    timing_.rowsPerBeat = timeline.rowsPerBeat;
    std::vector<std::string> added;
    for (Slot& slot : slots_) {
        // Every slot is first marked absent; only the targets listed again below become present,
        // so a dropped parameter keeps its index but has its messages refused.
        slot.present = false;
        // Keys now lie at other times: every track is made again.
        if (rowsMoved) {
            // Clearing taken stops TakeChanged from skipping identical keys, which would otherwise
            // keep a track built for the old row timing.
            slot.taken.clear();
            slot.changed = true;
        }
    }
    for (SyncTarget& target : SyncTargets(timeline, catalog)) {
        // A new name gets the next index, and names_ and slots_ grow together so that they stay
        // index for index. For example, three targets get 0, 1 and 2; a reload that drops the
        // second and adds one leaves slot 1 absent and gives the new one 3.
        const auto [known, isNew] = slotOf_.try_emplace(target.name, slots_.size());
        if (isNew) {
            names_.push_back(target.name);
            added.push_back(target.name);
            slots_.emplace_back();
        }
        Slot& slot = slots_[known->second];
        slot.present = true;
        slot.target = std::move(target);
    }
    return added;
}

EditorTracks::Slot* EditorTracks::SlotOf(std::uint32_t track, std::string& why) {
    if (track >= slots_.size()) {
        why = Printf("track %u, which was never asked for (%zu were)", track, slots_.size());
        return nullptr;
    }
    Slot& slot = slots_[track];
    if (!slot.present) {
        why = slot.target.name + ", which the timeline no longer has";
        return nullptr;
    }
    return &slot;
}

std::string EditorTracks::Apply(const SyncMessage& message, SyncUpdate& update) {
    std::string why;
    // Returns "" for a row inside the timeline, otherwise the reason, including the end's row
    // rounded down.
    const auto beyond = [&](std::uint32_t row) {
        return RowBeyondEnd(timing_, row)
                   ? Printf("row %u lies after the timeline's end (%g s, row %.0f)", row, timing_.end,
                            std::floor(RowAt(timing_, timing_.end)))
                   : std::string();
    };
    switch (message.command) {
    case SyncCommand::SetKey: {
        Slot* slot = SlotOf(message.track, why);
        if (slot == nullptr) return Ignored("a key for " + why);
        // Infinite and NaN values are refused before the row is checked.
        if (!std::isfinite(message.value))
            return Ignored(Printf("a key of %s at row %u that is not a finite number", slot->target.name.c_str(),
                                  message.row));
        if (const std::string after = beyond(message.row); !after.empty())
            return Ignored("a key of " + slot->target.name + ": " + after);
        // The keys are stored by row, so a key at a row that already has one replaces it.
        slot->keys[message.row] = RowKey{message.row, message.value, message.interpolation, 0};
        slot->changed = true;
        return {};
    }
    case SyncCommand::DeleteKey: {
        Slot* slot = SlotOf(message.track, why);
        if (slot == nullptr) return Ignored("a deletion for " + why);
        // erase returns 0 when the row held no key.
        if (slot->keys.erase(message.row) == 0)
            return Ignored(Printf("no key of %s at row %u to delete", slot->target.name.c_str(), message.row));
        slot->changed = true;
        return {};
    }
    case SyncCommand::SetRow:
        if (const std::string after = beyond(message.row); !after.empty()) return Ignored("a seek: " + after);
        // A later seek in the same poll overwrites an earlier one; pause works the same way.
        update.row = message.row;
        return {};
    case SyncCommand::Pause: update.paused = message.paused; return {};
    case SyncCommand::SaveTracks: update.save = true; return {};
    case SyncCommand::GetTrack:
        return Ignored("the editor asked for a track ('" + message.name + "'), as only a demo does");
    }
    // Reached only for a command value that none of the cases match.
    return Ignored("a message of no known kind");
}

void EditorTracks::Forget() {
    for (Slot& slot : slots_) {
        // taken is kept, so when a reconnecting editor resends the same keys, TakeChanged finds
        // them unchanged and issues no track.
        slot.keys.clear();
        slot.changed = true;
    }
}

std::vector<Track> EditorTracks::TakeChanged(std::vector<std::string>& said) {
    std::vector<Track> changed;
    for (Slot& slot : slots_) {
        if (!slot.present || !slot.changed) continue;
        slot.changed = false;
        // An editor may send the same keys again (every key, on reconnecting).
        if (SameKeys(slot.keys, slot.taken)) continue;
        slot.taken = slot.keys;
        // An empty Track carries only id, key and kind, which hands the parameter back to the
        // timeline.
        if (slot.keys.empty()) {
            Track none;
            none.id = slot.target.id;
            none.key = slot.target.key;
            none.kind = slot.target.kind;
            changed.push_back(std::move(none));
            continue;
        }
        std::vector<RowKey> keys;
        // The map is ordered by row, so the keys reach TrackOfRows in row order.
        for (const auto& [row, key] : slot.keys) keys.push_back(key);
        std::vector<RowKey> notStepped;
        changed.push_back(TrackOfRows(slot.target, keys, timing_, &notStepped));
        // steppedSaid is never reset, so each slot says this at most once for the client's
        // lifetime.
        if (!notStepped.empty() && !slot.steppedSaid) {
            slot.steppedSaid = true;
            said.push_back("sync: " + slot.target.name + " holds " +
                           (slot.target.kind == TrackKind::Text ? "texts" : "true / false") +
                           ": its keys step, whatever the editor's interpolation");
        }
    }
    return changed;
}

std::size_t EditorTracks::KeyCount() const {
    std::size_t count = 0;
    // Absent slots keep their keys, but those keys are not counted.
    for (const Slot& slot : slots_) count += slot.present ? slot.keys.size() : 0;
    return count;
}

std::size_t EditorTracks::LongestName() const {
    std::size_t longest = 0;
    // This covers absent names too, since names_ never shrinks.
    for (const std::string& name : names_) longest = std::max(longest, name.size());
    return longest;
}

SyncClient::~SyncClient() { Close(); }

const char* SyncClient::State() const {
    switch (stage_) {
    case Stage::Off: return "off";
    case Stage::Connected: return "connected";
    // Connecting and greeting both report as "waiting".
    case Stage::Waiting:
    case Stage::Connecting:
    case Stage::Greeting: break;
    }
    return "waiting";
}

void SyncClient::Follow(const std::string& address, const Timeline& timeline, const EffectCatalog& catalog) {
    const auto sameInstance = [](const std::pair<std::string, std::string>& known, const InstanceSpec& instance) {
        return known.first == instance.id && known.second == instance.effect;
    };
    // Only the fields that decide the track names are compared, and without allocating, so an
    // unchanged frame returns at once.
    const bool sameTimeline = timeline.bpm == followed_.bpm && timeline.rowsPerBeat == followed_.rowsPerBeat &&
                              timeline.start == followed_.start && timeline.end == followed_.end &&
                              std::equal(followedInstances_.begin(), followedInstances_.end(),
                                         timeline.instances.begin(), timeline.instances.end(), sameInstance);
    if (address == address_ && sameTimeline) return;
    followed_.bpm = timeline.bpm;
    followed_.rowsPerBeat = timeline.rowsPerBeat;
    followed_.start = timeline.start;
    followed_.end = timeline.end;
    followedInstances_.clear();
    for (const InstanceSpec& instance : timeline.instances) followedInstances_.emplace_back(instance.id, instance.effect);
    // Only an address change closes the connection and resolves again; a changed timeline keeps an
    // open connection.
    if (address != address_) {
        address_ = address;
        Close();
        stage_ = Stage::Off;
        Resolve();
    }
    // Empty when the address is empty or could not be parsed or looked up: the client then stays
    // Off.
    if (resolved_.empty()) return;
    // Written as !(bpm > 0), which also treats a NaN bpm as missing.
    if (!(timeline.bpm > 0)) {
        Close();
        stage_ = Stage::Off;
        Say("sync: the timeline has no bpm, and the editor's rows are beats: no editor is followed");
        return;
    }
    if (stage_ == Stage::Off) {
        stage_ = Stage::Waiting;
        // A zero time makes the next Poll try to connect at once.
        nextAttempt_ = 0;
    }
    const std::vector<std::string> added = tracks_.Follow(timeline, catalog);
    // While connected, only the new names are asked for now; otherwise Greeted asks for every name
    // later.
    if (stage_ == Stage::Connected)
        for (const std::string& name : added) out_ += SyncGetTrackMessage(name);
}

void SyncClient::Resolve() {
    // Everything is cleared first, so a failed parse or lookup leaves resolved_ empty.
    parsed_.reset();
    resolved_.clear();
    families_.clear();
    if (address_.empty()) return;
    parsed_ = ParseSyncAddress(address_, true);
    if (!parsed_) {
        Say("sync: '" + address_ + "' is not [HOST:]PORT: no editor is followed");
        return;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is passed as decimal digits, so no service-name lookup is needed.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int error = getaddrinfo(parsed_->host.c_str(), std::to_string(parsed_->port).c_str(), &hints, &found);
        error != 0) {
        Say("sync: cannot find the editor's host " + parsed_->host + ": " + gai_strerror(error));
        return;
    }
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        // Each socket address is copied as its ai_addrlen raw bytes so it outlives freeaddrinfo;
        // families_ runs parallel to it.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(entry->ai_addr);
        resolved_.emplace_back(bytes, bytes + entry->ai_addrlen);
        families_.push_back(entry->ai_family);
    }
    freeaddrinfo(found);
}

void SyncClient::Connect(double now) {
    ++attempt_;
    // attempt_ rises before use, so with two addresses the tries go to index 1, 0, 1, and so on.
    const std::size_t which = attempt_ % resolved_.size();
    socket_ = socket(families_[which], SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        Fail(std::string("no socket: ") + std::strerror(errno), now);
        return;
    }
    // Rows and keys are small messages that must not wait to be gathered.
    const int on = 1;
    // The result is not checked; the connection proceeds either way.
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    stageSince_ = now;
    const auto* address = reinterpret_cast<const sockaddr*>(resolved_[which].data());
    // An immediate success falls through to queue the greeting; EINPROGRESS leaves Poll to wait
    // for the socket to become writable.
    if (connect(socket_, address, static_cast<socklen_t>(resolved_[which].size())) == 0) {
        stage_ = Stage::Greeting;
    } else if (errno == EINPROGRESS) {
        stage_ = Stage::Connecting;
        return;
    } else {
        Fail(std::strerror(errno), now);
        return;
    }
    // This replaces whatever was waiting, and each connection gets a fresh decoder sized by
    // LongestName.
    out_ = std::string(kSyncDemoGreeting);
    decoder_.emplace(tracks_.LongestName());
}

void SyncClient::Greeted(double now) {
    stage_ = Stage::Connected;
    stageSince_ = now;
    absenceSaid_ = false;
    settling_ = true;
    // Resetting rowSent_ makes the next ReportRow send the row even if it is unchanged.
    rowSent_.reset();
    tracks_.Forget();
    // Names are asked for in names_ order, which is slots_ order, so the track numbers the editor
    // uses are the indices SlotOf expects.
    for (const std::string& name : tracks_.Names()) out_ += SyncGetTrackMessage(name);
    Say(Printf("sync: connected to the editor at %s; asked for %zu tracks", parsed_->Text().c_str(),
               tracks_.Names().size()));
}

SyncUpdate SyncClient::Poll(double now) {
    SyncUpdate update;
    switch (stage_) {
    case Stage::Off: break;
    case Stage::Waiting:
        if (now >= nextAttempt_ && !resolved_.empty()) Connect(now);
        break;
    case Stage::Connecting: {
        pollfd entry{socket_, POLLOUT, 0};
        // A zero timeout only checks readiness; writable means the connect ended, and SO_ERROR
        // tells whether it succeeded.
        if (poll(&entry, 1, 0) > 0) {
            int error = 0;
            socklen_t size = sizeof error;
            getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0) {
                Fail(std::strerror(error), now);
                break;
            }
            stage_ = Stage::Greeting;
            stageSince_ = now;
            out_ = std::string(kSyncDemoGreeting);
            decoder_.emplace(tracks_.LongestName());
        } else if (now - stageSince_ > kConnectSeconds) {
            Fail("no answer", now);
        }
        break;
    }
    case Stage::Greeting:
    case Stage::Connected: break;
    }
    if (stage_ == Stage::Greeting || stage_ == Stage::Connected) {
        Flush(now);
        if (socket_ >= 0) Read(now, update);
        // A second Flush sends the track requests that Greeted queued during Read in the same
        // poll.
        Flush(now);  // the tracks asked for once greeted
        if (stage_ == Stage::Greeting && now - stageSince_ > kGreetingSeconds) Fail("it never greeted", now);
    }
    // Settling ends 0.1 s after bytes last arrived, or 1 s after the greeting. If nothing follows
    // the greeting, lastTraffic_ equals the greeting time, so it ends at 0.1 s.
    if (stage_ == Stage::Connected && settling_ &&
        (now - lastTraffic_ >= kSettleQuietSeconds || now - stageSince_ >= kSettleMostSeconds))
        settling_ = false;
    // While absent, the tracks the editor gave stay as they are.
    if (stage_ == Stage::Connected && !settling_) update.tracks = tracks_.TakeChanged(said_);
    // The lines are moved out and the vector cleared, so each line is reported once.
    update.said = std::move(said_);
    said_.clear();
    return update;
}

void SyncClient::Read(double now, SyncUpdate& update) {
    std::uint8_t chunk[kReadChunk];
    std::size_t ignored = 0;
    std::string failure;  // why the connection ends
    for (std::size_t total = 0; total < kMostReadPerPoll;) {
        const ssize_t got = recv(socket_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got == 0) {
            failure = "it closed the connection";
            break;
        }
        if (got < 0) {
            // An interrupted recv is retried without counting bytes; EAGAIN simply ends the read.
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) failure = std::strerror(errno);
            break;
        }
        total += static_cast<std::size_t>(got);
        lastTraffic_ = now;
        decoder_->Feed({chunk, static_cast<std::size_t>(got)});
        SyncMessage message;
        for (;;) {
            const bool complete = decoder_->Next(message);
            // Checked after every Next, so a greeting and keys arriving in one chunk are handled
            // in order; the stage test makes Greeted run only once.
            if (stage_ == Stage::Greeting && decoder_->Greeted()) Greeted(now);
            if (!complete) break;
            if (std::string why = tracks_.Apply(message, update); why.empty()) {
                // Recording the editor's own seek keeps ReportRow from sending that row back.
                if (message.command == SyncCommand::SetRow) rowSent_ = message.row;  // the editor is there already
            } else if (++ignored <= kMostSaidPerPoll) {
                Say(std::move(why));
            }
        }
        if (!decoder_->Error().empty()) {
            failure = "it broke the protocol: " + decoder_->Error();
            break;
        }
    }
    if (ignored > kMostSaidPerPoll) Say(Printf("sync: ignored: %zu more messages", ignored - kMostSaidPerPoll));
    // Fail comes after the count line, so the summary precedes the reason the connection ended.
    if (!failure.empty()) Fail(failure, now);
}

void SyncClient::Flush(double now) {
    while (!out_.empty() && socket_ >= 0) {
        const ssize_t sent = send(socket_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR) continue;
            // Fail sets socket_ to -1, which ends the loop; EAGAIN leaves the rest for the next
            // poll.
            if (errno != EAGAIN && errno != EWOULDBLOCK) Fail(std::strerror(errno), now);
            break;
        }
        out_.erase(0, static_cast<std::size_t>(sent));
    }
    // After Fail, out_ is already empty, so this triggers only while the socket is still open.
    if (out_.size() > kMostUnsent) Fail("it reads nothing of what is sent", now);
}

void SyncClient::ReportRow(std::uint32_t row) {
    // The row is only queued here; the next Poll's Flush sends it.
    if (stage_ != Stage::Connected || rowSent_ == row) return;
    rowSent_ = row;
    out_ += SyncSetRowMessage(row);
}

void SyncClient::Close() {
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
    decoder_.reset();
    out_.clear();
    // stage_ is left alone; every caller sets it.
    settling_ = false;
}

void SyncClient::Fail(const std::string& reason, double now) {
    // This must be read before Close and the change of stage.
    const bool wasThere = stage_ == Stage::Connected;
    Close();
    stage_ = Stage::Waiting;
    nextAttempt_ = now + kRetrySeconds;
    const std::string where = parsed_ ? parsed_->Text() : address_;
    // A lost connection is always reported. Failed tries after that stay silent until Greeted
    // clears absenceSaid_.
    if (wasThere) {
        Say("sync: the editor at " + where + " is gone (" + reason +
            "); playing on with its tracks, trying again every second");
        absenceSaid_ = true;
    } else if (!absenceSaid_) {
        Say("sync: no editor at " + where + " (" + reason + "); trying again every second");
        absenceSaid_ = true;
    }
}

}  // namespace fxhost::studio
