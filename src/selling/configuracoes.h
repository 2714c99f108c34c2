#pragma once

#include <QString>
#include <vector>

class Conexao;
class Query;

// The reads of the shop's settings a sale makes (the branch's parameters, whether the register
// takes payments, the tender of each type, the salespeople). Each reader builds its read here,
// so that the sale's first read brings them all in one round trip (LeConfiguracoes) and
// each finds its rows later without asking the server again (Query::OpenLembrado).
void ConsultaParametrosDaFilial(Query& q, qint64 codfilial);
void ConsultaRecebeCaixa(Query& q);
void ConsultaMoedaDoTipo(Query& q, const QString& tipo);
void ConsultaVendedores(Query& q);
// Whether the shop database has the PIX charges' table (pdv-lumira-banco brings it).
void ConsultaTabelaPix(Query& q);
bool TemCobrancasPix(Conexao& conexao);
// Whether it has the register's record of cancellations (the schema upgrade or pdv-lumira-banco
// make it): a database not yet brought up to date cancels without it.
void ConsultaTabelaCancelamentos(Query& q);
bool TemRegistroDeCancelamentos(Conexao& conexao);
// Whether it has the table of done commands' keys (the schema upgrade or pdv-lumira-banco make
// it): without it, a command cut at its COMMIT is looked up by its rows.
void ConsultaTabelaComandos(Query& q);
bool TemComandosFeitos(Conexao& conexao);

// Reads `juntas` and, in the same round trip, the settings of branch `codfilial`, which the
// connection keeps until the next time (a sale's first scan, and its closing, read them as they
// are then). When the settings cannot be read (a database of an older layout), `juntas` are
// read alone and each reader asks for its own. `depois` write after the settings are read, in the
// same round trip: they run once (not again after a cut) and not at all when the settings could
// not be read. False when the round trip was refused (a statement of it failed): what it read or
// wrote is not to be trusted, and the writes were rolled back.
bool LeConfiguracoes(Conexao& conexao, qint64 codfilial, const std::vector<Query*>& juntas,
                     const std::vector<Query*>& depois = {});
