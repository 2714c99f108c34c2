#pragma once

#include "valores/dinheiro.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class Campo;

// The dashboard's JSON values: amounts as text with a decimal point and two decimals ("53.05",
// "-7.30"), dates as AAAA-MM-DD, instants as AAAA-MM-DDTHH:MM:SS (the shop's clock).
QString ValorJson(Dinheiro valor);
// A column of money as the printed reports read it (its stored value to the cent).
Dinheiro DinheiroDoCampo(const Campo& campo);
QString MomentoJson(const QDateTime& momento);
// "AAAA-MM-DD" read strictly; an invalid date for anything else.
QDate DiaDoTexto(const QString& texto);
