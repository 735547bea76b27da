// Something asked for in the panel or the track editor, carried out by
// fxstudio as it carries out the keys' commands: the UI never changes the
// session itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "StudioKeys.h"
#include "host/model/Track.h"

namespace fxhost::studio {

struct PanelAction {
    enum class Kind {
        Command,     // `command`, as its key gives it
        Seek,        // to `frame`
        Edit,        // `id`.`key` = `text`, as --edit gives it
        MoveKeys,    // keys `indices` of the track `id`.`key` by `seconds` and `value`
        DeleteKeys,  // keys `indices` of that track
        PasteKeys,   // `keys` onto that track from `seconds` on
        ShapeKey,    // key `indices[0]` of that track: `mode`, `outSlope`, `inSlope`
    };
    Kind kind = Kind::Command;
    Command command = Command::PlayPause;
    int frame = 0;
    std::string id, key, text;
    std::vector<std::size_t> indices;  // ascending
    double seconds = 0;
    double value = 0;
    std::vector<TrackKey> keys;
    Interpolation mode = Interpolation::Step;
    std::optional<double> outSlope, inSlope;  // value per second; none: the track's default

    static PanelAction Run(Command command) {
        PanelAction action;
        action.command = command;
        return action;
    }
    static PanelAction SeekTo(int frame) {
        PanelAction action;
        action.kind = Kind::Seek;
        action.frame = frame;
        return action;
    }
    static PanelAction Set(std::string id, std::string key, std::string text) {
        PanelAction action = OnTrack(Kind::Edit, std::move(id), std::move(key));
        action.text = std::move(text);
        return action;
    }
    // An action of `kind` on the parameter (track) `id`.`key`; the caller fills in the rest.
    static PanelAction OnTrack(Kind kind, std::string id, std::string key) {
        PanelAction action;
        action.kind = kind;
        action.id = std::move(id);
        action.key = std::move(key);
        return action;
    }
};

}  // namespace fxhost::studio
