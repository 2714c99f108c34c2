#pragma once

#include <QString>
#include <QVariant>

class LigacaoServidor;

// A value as a literal of the server's SQL, of the type a bound value of it has. Texts are escaped
// by the server link's client library; with no link (a local file's SQL) their quotes are doubled.
QString LiteralSql(const LigacaoServidor* ligacao, const QVariant& valor);
