// The idle screen of the title-screen wait. After 90 seconds without a key
// the timer runs idleScreenStart: the screen goes blank and, every 15
// seconds, idleReminderTick flashes "Нажмите любую клавишу" at a random row
// with a chirp. A key ends it; the key stays queued for the title wait, and
// the raised abortFlag tells that wait to draw the title screen afresh.
#pragma once

#include "state/station.h"

namespace testoria {

inline constexpr double idleScreenAfterSeconds = 90;
inline constexpr double idleReminderSeconds = 15;

void idleScreenStart(Station& st);
void idleReminderTick(Station& st);

}  // namespace testoria
