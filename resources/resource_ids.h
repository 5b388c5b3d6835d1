// Numbers of the pictures and pointers compiled into Velmora.exe. Included by the resource
// script and by the windows, so it holds plain #defines only.
#pragma once

#define IDI_VELMORA 1
#define IDB_BANNER 101
#define IDB_ICON32 102
#define IDB_TILE_PASSWORD 110
#define IDB_TILE_PASSWORD_HOT 111
#define IDB_TILE_PARAMS 112
#define IDB_TILE_PARAMS_HOT 113
#define IDB_TILE_LOCK 114
#define IDB_TILE_LOCK_HOT 115
#define IDC_HAND_POINTER 120

// The 16 fireworks pictures of the screensaver, JPEG (RCDATA) IDJ_FIREWORK_FIRST + 0..15.
#define IDJ_FIREWORK_FIRST 200
