#pragma once

class Conexao;

// The additive changes the register makes to the shop database after every connection: each
// probe that fails (its column is missing) is followed by its change. A change that fails throws
// its ErroBanco and the remaining pairs are not run.
void AtualizaEsquema(Conexao& conexao);

// The product search's index (description, code, then the columns it filters on): the search
// reads it alone, in its order, instead of the table. Made once when missing; a server that
// refuses it leaves the search slower but correct, so the refusal is only logged.
void CriaIndiceDeBusca(Conexao& conexao);
