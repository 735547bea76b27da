/*
 * Drives one Runner and its outputs. Every frame, drawn or passed, is first announced to all
 * outputs. Only a shown frame has its picture read back and handed to them.
 */
#include "Player.h"

#include <algorithm>

namespace fxhost {

Player::Player(const Timeline& timeline, const EffectCatalog& catalog, Backend& backend)
    : backend_(backend), runner_(timeline, catalog, backend) {}

void Player::AddOutput(FrameOutput& output) { outputs_.push_back(&output); }

void Player::Start() { runner_.Start(); }

void Player::Draw(int index, bool shown) {
    for (FrameOutput* output : outputs_) output->BeforeFrame(index, shown);
    runner_.RenderFrame(index);
    if (!shown) return;
    bool wantsPicture = false;
    // The picture is read once, and only if some output wants it; otherwise every output gets an
    // empty vector.
    for (const FrameOutput* output : outputs_) wantsPicture = wantsPicture || output->WantsPicture(index);
    picture_.clear();
    if (wantsPicture) backend_.ReadPicture(picture_);
    const DrawnFrame frame{index, static_cast<float>(runner_.GetTimeline().FrameTime(index)),
                           static_cast<int>(backend_.Width()), static_cast<int>(backend_.Height()),
                           &picture_};
    for (FrameOutput* output : outputs_) output->Frame(frame);
}

void Player::Pass(int index) {
    for (FrameOutput* output : outputs_) output->BeforeFrame(index, false);
    runner_.PassFrame(index);
}

void Player::Finish() {
    runner_.Finish();
    for (FrameOutput* output : outputs_) output->Finish();
}

void Player::Play(int first, int end, int firstDrawn) {
    Start();
    // With first 5 and firstDrawn 8, this gives 5: frames 0 to 4 are passed, and 5 on are drawn
    // and shown. With firstDrawn 2, frames 2 to 4 are drawn but not shown.
    firstDrawn = std::min(firstDrawn, first);  // a shown frame is always drawn
    for (int i = 0; i < end; ++i) {
        if (i < firstDrawn) Pass(i);
        else Draw(i, i >= first);
    }
    Finish();
}

}  // namespace fxhost
