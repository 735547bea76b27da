/*
 * Runs a timeline's effect instances through their life. Start creates each instance, hands it the
 * host, its timing and its parameters, then calls Init on all and Prepare on all. Each frame sets
 * key states, sends changed animated values, prepares again the instances whose parameters changed
 * and renders the active ones in priority order. Live parameter edits and held keys reach the same
 * instances between frames. Finish closes and deletes them in reverse order of creation.
 */
#include "Runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "host/model/ParameterRules.h"
#include "host/model/Text.h"
#include "plugin/Engine.h"

namespace fxhost {

// The interval and priority start as the timeline says and follow live edits.
struct Runner::Instance {
    const InstanceSpec* entry;
    fx::Effect* effect;
    // These are copies of the spec's values; Active and the phase read them, not the spec.
    float tStart, tEnd, priority;
    bool prepare = false;  // a parameter changed since the last Prepare
    std::size_t firstAnimation = 0;  // its tracks: animations_[first, first + count)
    std::size_t animationCount = 0;

    // The interval is half-open: an instance ending at 10 s is not drawn at time 10, while one
    // starting at 10 s is.
    bool Active(float time) const { return tStart <= time && time < tEnd; }
};

// A track in a run, and the value last handed over for it.
struct Runner::Animation {
    const Track* track;
    TrackSample sample;  // of the last evaluation
    std::string sent;    // capacity kept, so that a new value rarely allocates
    // While this is false, the first evaluation is sent whatever its sample.
    bool hasSent = false;
};

Runner::Runner(const Timeline& timeline, const EffectCatalog& catalog, Backend& backend)
    : timeline_(timeline), catalog_(catalog), backend_(backend),
      keyTime_(std::numeric_limits<float>::quiet_NaN()) {
    // Each distinct key code is kept once, so SetKeys and Finish set each scripted key once per
    // call.
    for (const auto& key : timeline_.keys)
        if (std::find(keyCodes_.begin(), keyCodes_.end(), key.virtualKey) == keyCodes_.end())
            keyCodes_.push_back(key.virtualKey);
}

// Finish does nothing when the run has not started, so a runner destroyed before Start or after
// Finish calls no effect.
Runner::~Runner() { Finish(); }

void Runner::Call(const Instance& instance, const std::string& operation) {
    backend_.EffectOperation(instance.entry->id, operation);
}

void Runner::SendText(const Instance& instance, const std::string& key, const std::string& text) {
    if (backend_.TracesOperations()) Call(instance, "SetParameter(" + key + ", " + TraceQuoted(text) + ")");
    // The key and text are both converted to Windows-1252 and sent with no object pointer.
    instance.effect->SetParameter(Utf8ToCp1252(key).c_str(), {Utf8ToCp1252(text), nullptr});
}

void Runner::Animate(Instance& instance, float time) {
    for (std::size_t i = 0; i < instance.animationCount; ++i) {
        Animation& animation = animations_[instance.firstAnimation + i];
        const TrackSample sample = animation.track->SampleAt(time);
        // An equal sample sends nothing.
        if (animation.hasSent && sample == animation.sample) continue;
        animation.sample = sample;
        char buffer[kTrackTextSize];
        const std::string_view text = animation.track->Text(sample, buffer);
        if (animation.hasSent && animation.sent == text) continue;  // a change below the text's precision
        animation.sent.assign(text);
        animation.hasSent = true;
        backend_.SetSender(instance.entry->id, time);  // what the instance reports is its own
        SendText(instance, animation.track->key, animation.sent);
        // This makes RenderAt call Prepare before the instance's next Render.
        instance.prepare = true;
    }
}

void Runner::SortByPriority() {
    order_.resize(instances_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    // stable_sort keeps timeline order among equal priorities, so two instances at priority 0
    // render in the order they were declared.
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        return instances_[a].priority < instances_[b].priority;
    });
}

void Runner::Start() {
    instances_.reserve(timeline_.instances.size());
    for (const auto& entry : timeline_.instances) {
        const EffectInfo* info = catalog_.Find(Utf8ToCp1252(entry.effect));
        // A name the catalog lacks, a null factory and a factory that returns null all fail the
        // run alike.
        fx::Effect* effect = info != nullptr && info->factory != nullptr ? info->factory() : nullptr;
        if (effect == nullptr) {
            // Nothing was initialised yet: destruction alone ends the others.
            for (auto it = instances_.rbegin(); it != instances_.rend(); ++it) delete it->effect;
            // started_ is still false, so Finish and the destructor then do nothing.
            instances_.clear();
            throw RunError(timeline_.source + ":" + std::to_string(entry.line) +
                           ": the module could not create an instance of " + entry.effect);
        }
        instances_.push_back({&entry, effect, entry.tStart, entry.tEnd, entry.priority});
        backend_.EffectOperation(entry.id, "create " + entry.effect);
    }
    // Set once every instance exists, so from here on Finish closes and deletes them all even when
    // a later call throws.
    started_ = true;
    animations_.reserve(timeline_.tracks.size());
    for (Instance& instance : instances_) {
        instance.firstAnimation = animations_.size();
        // Tracks are matched by id in timeline order; a track whose id matches no instance is
        // never animated.
        for (const Track& track : timeline_.tracks)
            if (track.id == instance.entry->id) {
                animations_.push_back({&track, {}, {}, false});
                animations_.back().sent.reserve(kTrackTextSize);
            }
        instance.animationCount = animations_.size() - instance.firstAnimation;
    }

    // Resolves a referenced id to its effect. When no instance has that id, null is handed to the
    // effect.
    const auto address = [&](const std::string& id) -> fx::Effect* {
        for (const auto& instance : instances_)
            if (instance.entry->id == id) return instance.effect;
        return nullptr;
    };
    // All parameters go to every instance before any Init, so each Init finds the instances it
    // references created and set.
    for (auto& instance : instances_) {
        const InstanceSpec& entry = *instance.entry;
        backend_.SetSender(entry.id, static_cast<float>(timeline_.start));
        Call(instance, "SetParameter(SystemHandler, host)");
        instance.effect->SetParameter("SystemHandler", {{}, static_cast<fx::SystemHandler*>(&backend_)});
        // %.9g gives enough digits for a float to read back exactly, e.g. 0.1f prints as
        // 0.100000001.
        SendText(instance, "TStart", Printf("%.9g", static_cast<double>(entry.tStart)));
        SendText(instance, "TEnd", Printf("%.9g", static_cast<double>(entry.tEnd)));
        SendText(instance, "Priority", Printf("%.9g", static_cast<double>(entry.priority)));
        for (const auto& parameter : entry.parameters) {
            if (!parameter.object) {
                SendText(instance, parameter.key, parameter.text);
                continue;
            }
            // An object parameter is set once per referenced id, in the order listed.
            for (const auto& id : parameter.references) {
                Call(instance, "SetParameter(" + parameter.key + ", " + id + ")");
                instance.effect->SetParameter(parameter.key.c_str(), {{}, address(id)});
            }
        }
        // Tracks are evaluated at the timeline's start, so Init sees their first values.
        Animate(instance, static_cast<float>(timeline_.start));
    }
    // Init runs on all and then Prepare on all, both in timeline order; priority order applies
    // only to Render, after SortByPriority.
    for (const auto& instance : instances_) {
        backend_.SetSender(instance.entry->id, static_cast<float>(timeline_.start));
        Call(instance, "Init");
        instance.effect->Init(&backend_);
    }
    for (auto& instance : instances_) {
        backend_.SetSender(instance.entry->id, static_cast<float>(timeline_.start));
        Call(instance, "Prepare");
        instance.effect->Prepare(&backend_);
        // Cleared so that the first RenderAt does not prepare again for values Start already sent.
        instance.prepare = false;
    }
    SortByPriority();
}

const Runner::Instance* Runner::FindInstance(const std::string& id) const {
    for (const auto& instance : instances_)
        if (instance.entry->id == id) return &instance;
    return nullptr;
}

std::string Runner::GetParameter(const std::string& id, const std::string& key) const {
    const Instance* instance = FindInstance(id);
    // An unknown id gives empty text, whereas SetParameter throws.
    if (instance == nullptr) return {};
    fx::ParameterValue value;
    // The effect fills `value`, and its text is converted back to UTF-8.
    instance->effect->GetParameter(Utf8ToCp1252(key).c_str(), &value);
    return Cp1252ToUtf8(value.text);
}

void Runner::SetParameter(const std::string& id, const std::string& key, const std::string& text) {
    const Instance* found = FindInstance(id);
    if (found == nullptr) throw RunError("no running instance with id '" + id + "'");
    // The index recovers a mutable element from the const pointer.
    Instance& instance = instances_[static_cast<std::size_t>(found - instances_.data())];
    const EffectInfo* info = catalog_.Find(Utf8ToCp1252(instance.entry->effect));
    if (info == nullptr || !info->HasParameter(Utf8ToCp1252(key)))
        throw RunError("effect " + instance.entry->effect + " has no parameter '" + key + "'");
    const ParameterRole role = RuleOf(*info, key).role;
    // Only text roles are set here; instance links are made at Start alone.
    if (!TakesText(role))
        throw RunError(id + "." + key + " links instances; it is not set as text");
    // SetPlacement receives this run's start, end and priority. A non-empty refusal throws before
    // the effect sees the text.
    if (role == ParameterRole::Placement) {
        const std::string refusal = SetPlacement(key, text, instance.tStart, instance.tEnd, instance.priority);
        if (!refusal.empty()) throw RunError(id + "." + key + ": " + refusal);
    }
    // Before the first frame keyTime_ is NaN, so the message is dated at the timeline's start;
    // after that it carries the last frame's time.
    backend_.SetSender(id, std::isnan(keyTime_) ? static_cast<float>(timeline_.start) : keyTime_);
    SendText(instance, key, text);
    instance.prepare = true;
    // Re-sorting makes the new priority apply from the next frame.
    if (key == "Priority") SortByPriority();
}

bool Runner::Scripted(int virtualKey, float time) const {
    for (const auto& key : timeline_.keys)
        if (key.virtualKey == virtualKey && key.from <= time && time < key.to) return true;
    return false;  // also for a NaN time: no frame yet
}

bool Runner::Held(int virtualKey) const {
    return std::find(heldKeys_.begin(), heldKeys_.end(), virtualKey) != heldKeys_.end();
}

void Runner::HoldKey(int virtualKey, bool down) {
    // A repeated down event adds no duplicate.
    if (down && !Held(virtualKey)) heldKeys_.push_back(virtualKey);
    if (!down) heldKeys_.erase(std::remove(heldKeys_.begin(), heldKeys_.end(), virtualKey), heldKeys_.end());
    // A released key stays down while the script holds it at the last frame's time.
    VorlamSetKeyState(virtualKey, down || Scripted(virtualKey, keyTime_) ? 1 : 0);
}

void Runner::SetKeys(float time) {
    keyTime_ = time;
    // Only scripted codes are set here; a held key that the script never names keeps the state
    // HoldKey gave it.
    for (const int code : keyCodes_) VorlamSetKeyState(code, Scripted(code, time) || Held(code) ? 1 : 0);
}

std::vector<std::string> Runner::RenderOrder(float time) const {
    std::vector<std::string> ids;
    for (const std::size_t i : order_)
        if (instances_[i].Active(time)) ids.push_back(instances_[i].entry->id);
    return ids;
}

void Runner::RenderFrame(int index) { RenderAt(index, static_cast<float>(timeline_.FrameTime(index))); }

void Runner::PassFrame(int index) {
    backend_.SetPassing(true);
    RenderFrame(index);
    backend_.SetPassing(false);
}

void Runner::RenderAt(int index, float time) {
    SetKeys(time);
    backend_.BeginFrame(index, time);
    // Every animated active instance gets its new values before the frame's first Render, and is
    // marked for Prepare.
    for (const std::size_t i : order_) {
        Instance& instance = instances_[i];
        if (instance.animationCount != 0 && instance.Active(time)) Animate(instance, time);
    }
    for (const std::size_t i : order_) {
        Instance& instance = instances_[i];
        const InstanceSpec& entry = *instance.entry;
        if (!instance.Active(time)) continue;
        backend_.SetSender(entry.id, time);
        if (instance.prepare) {
            instance.prepare = false;
            Call(instance, "Prepare");
            instance.effect->Prepare(&backend_);
        }
        // Active ensures tEnd > tStart, so the phase runs from 0 up to but not including 1; e.g.
        // tStart 2, tEnd 6 and time 3 give 0.25.
        const float phase = (time - instance.tStart) / (instance.tEnd - instance.tStart);
        if (backend_.TracesOperations()) Call(instance, "Render(" + Fixed4(time) + ", " + Fixed4(phase) + ")");
        // Only the effects' Render calls are timed and summed; Prepare, BeginFrame and EndFrame
        // are not.
        const auto begin = std::chrono::steady_clock::now();
        instance.effect->Render(&backend_, time, phase);
        renderSeconds_ +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    backend_.EndFrame();
}

void Runner::Finish() {
    // This guard matters because the destructor calls Finish again after an explicit call.
    if (!started_) return;
    started_ = false;
    // Every Close comes before any delete, and each pass runs in reverse order of creation.
    for (auto it = instances_.rbegin(); it != instances_.rend(); ++it) {
        backend_.SetSender(it->entry->id, static_cast<float>(timeline_.end));
        Call(*it, "Close");
        it->effect->Close(&backend_);
    }
    for (auto it = instances_.rbegin(); it != instances_.rend(); ++it) {
        Call(*it, "destroy");
        delete it->effect;  // the virtual destructor returns the memory to the module
    }
    instances_.clear();
    // Scripted keys are released, but keys the user still holds stay down.
    for (const int code : keyCodes_)
        if (!Held(code)) VorlamSetKeyState(code, 0);
}

}  // namespace fxhost
