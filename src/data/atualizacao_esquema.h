#pragma once

class Conexao;

// The additive changes the register makes to the shop database after every connection: each
// probe that fails (its column is missing) is followed by its change. A change that fails throws
// its ErroBanco and the remaining pairs are not run.
void AtualizaEsquema(Conexao& conexao);
