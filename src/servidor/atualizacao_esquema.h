#pragma once

class Conexao;

// The additive changes the register makes to the shop database after every connection: each
// column the database lacks (or the register's own tables, when missing) is made by its change.
// A change that fails throws its ErroBanco and the remaining changes are not run.
void AtualizaEsquema(Conexao& conexao);

// The indexes the register relies on and a back-office database may lack: the product search's
// (description, code, then the columns it filters on; the search reads it alone, in its order)
// and the credits' by the sale that holds them. Each made once when missing; a server that
// refuses leaves the register slower but correct, so the refusal is only logged.
void CriaIndices(Conexao& conexao);
