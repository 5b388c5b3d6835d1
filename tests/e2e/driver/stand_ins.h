// Stand-ins for the other programs a lock has to hold against, each run inside vdrive's process:
// a keyboard hook of its own, a topmost pop-up, a key held down, the clipboard, a lock on a file.
#pragma once

#include <windows.h>

#include <string>

namespace vdrive {

// A low-level keyboard hook that writes every key event it is shown, "down 0x09" or "up 0x09",
// one a line, after a first line "ready"; it passes every key on but `swallowed` (0: none).
// Runs for `lifetimeMs`.
void witnessKeys(DWORD lifetimeMs, DWORD swallowed);

// A topmost pop-up of another program over `target`'s place, shown without taking the foreground
// (as a notification would). Each of `rounds` puts it on top of every window again, prints
// "covered=1" once it lay above `target` (a few tries), and waits up to `timeoutMs` for `target` to come
// above it ("raised=1", else "raised=0" and false). With `keepMs`, "done" follows and the pop-up
// stays that long, for a picture.
bool coverWindow(HWND target, int rounds, DWORD timeoutMs, DWORD keepMs);

// A window of another program with a text box, as a program started while locked would open:
// it takes the foreground, prints "window=0x..", "box=0x.." and "ready", and stays `lifetimeMs`.
bool runEditor(const std::wstring& title, DWORD lifetimeMs);

// A program with global hot keys (RegisterHotKey): Ctrl+Alt+K, F9, and Clear as a marker (a key
// the lock lets through). Prints "ready", then "hotkey ctrl+alt+k", "hotkey f9", "hotkey clear"
// as each fires, for `lifetimeMs`; false when a hot key cannot be registered.
bool watchHotKeys(DWORD lifetimeMs);

// Whether a program's low-level keyboard hook is renewed at once when `message` reaches `window`,
// rather than by the program's own periodic renewal. A hook of vdrive's own, installed last, sees
// a key before the program's hook; a key the program holds back (F9) then still reaches it, and
// stops reaching it once the program installs its hook again. Probing with F9 and a marker the
// program lets through (Clear), it measures the program's renewal period, installs its own hook
// again, posts the message and times until the program's hook is newest: "period_ms",
// "renewed_after_ms", "since_renewal_ms". True when that came within half a period of the last
// periodic renewal (tried up to three times, as a slow moment may blur it).
bool renewsOnMessage(HWND window, UINT message, WPARAM wp, LPARAM lp, DWORD timeoutMs);

// A window of another program that makes `target` its child, as a planted program may, keeps it
// for `keepMs` while handling its messages, then is destroyed, taking down whatever is still its
// child. Prints "parented=1" when SetParent did it, and "still_child=1" when `target` was still
// its child just before the destruction. False when SetParent failed.
bool adoptWindow(HWND target, DWORD keepMs);

// Holds a key down as a keyboard's autorepeat does: `down` every `intervalMs` for `durationMs`,
// then `up` once. Returns how many key-downs went out (0: none could be sent).
long holdKey(const INPUT& down, const INPUT& up, DWORD durationMs, DWORD intervalMs);

// Puts text on the clipboard. The clipboard keeps it after vdrive ends.
bool setClipboardText(const std::wstring& text);

// Opens an SQLite file as another connection would and takes the byte range SQLite locks with
// (pending, reserved and shared bytes) exclusively: every reader and writer then finds it busy.
// Prints "locked=1" and holds it for `lifetimeMs`; false when the lock could not be taken within
// `timeoutMs`.
bool holdSqliteLock(const std::wstring& path, DWORD timeoutMs, DWORD lifetimeMs);

}  // namespace vdrive
