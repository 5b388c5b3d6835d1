// The floor for the figures while locked: the floor window plus the lock window's steady work,
// two 10 ms timers, one confining the pointer to the window, one clicking in place.
#include "lock_timers.h"

#define FLOOR_TITLE L"Velmora bench floor (timers)"
#define FLOOR_STARTED startLockTimers
#include "floor.cpp"
