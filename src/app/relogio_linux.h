#pragma once

#include "selling/relogio_sistema.h"

// Sets the system clock with clock_settime; without the permission (CAP_SYS_TIME) nothing
// happens and nothing is reported.
class RelogioLinux : public RelogioSistema {
public:
    void Define(const QDateTime& momento) override;
};
