// Windows virtual-key codes of the keys the module reads, and of the keys a
// host may hand to VorlamSetKeyState (Engine.h). On Windows the module polls
// the real keyboard with these codes; elsewhere the engine stand-in answers
// from what the host set.
//
// Reference for host authors: docs/hosting.md.
#pragma once

#include "ContractVersion.h"

namespace fx {

// The viewer's level of detail (Visor): Z lowers it by one edge collapse per
// frame, X raises it by one split.
inline constexpr int kKeyZ = 0x5A;
inline constexpr int kKeyX = 0x58;

// Flying a CamReader's camera when it plays no file; each held key changes the
// camera matrix once per frame: Up, Q and A move by (0, 0, -10), (0, 0, -1) and
// (0, 0, -0.1), Down by (0, 0, 10); Left and Right turn by -0.01 and 0.01
// radians about the y axis, Page Up and Page Down about the x axis.
inline constexpr int kKeyUp = 0x26;
inline constexpr int kKeyDown = 0x28;
inline constexpr int kKeyLeft = 0x25;
inline constexpr int kKeyRight = 0x27;
inline constexpr int kKeyPageUp = 0x21;
inline constexpr int kKeyPageDown = 0x22;
inline constexpr int kKeyQ = 0x51;
inline constexpr int kKeyA = 0x41;

// Further keys a host may script; the module does not read them.
inline constexpr int kKeySpace = 0x20;
inline constexpr int kKeyEnter = 0x0D;
inline constexpr int kKeyEscape = 0x1B;

// A letter's code is its capital's ASCII code and a digit's its ASCII code;
// 0 for any other character.
constexpr int LetterOrDigitKey(char c) {
    if (c >= 'A' && c <= 'Z') return c;
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= '0' && c <= '9') return c;
    return 0;
}

}  // namespace fx
