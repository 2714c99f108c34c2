/*
 * Sets the realtime clock to the moment's whole seconds, ignoring any failure.
 */
#include "relogio_linux.h"

#include <ctime>

void RelogioLinux::Define(const QDateTime& momento) {
    timespec instante{};
    instante.tv_sec = static_cast<time_t>(momento.toSecsSinceEpoch());
    // Fractions of a second are dropped: toSecsSinceEpoch gives whole seconds only.
    instante.tv_nsec = 0;
    (void)clock_settime(CLOCK_REALTIME, &instante);
}
