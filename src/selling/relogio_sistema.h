#pragma once

#include <QDateTime>

// The workstation's clock, set from the database server at login. The real one changes the
// system clock; tests give one that only records.
class RelogioSistema {
public:
    virtual ~RelogioSistema() = default;
    // Sets the local clock; does nothing, silently, where the account may not change it.
    virtual void Define(const QDateTime& momento) = 0;
};
