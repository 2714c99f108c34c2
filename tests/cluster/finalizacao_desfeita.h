#pragma once

class BancoTeste;
class Conexao;

// A sale's finishing (a receivable, a tender row, the final mark, sale 10 of `banco`) run on
// `conexao`, a cluster node's connection, while `outra` (on another node) writes the sale's row
// during the first try's batch: the node rolls the transaction back under it, with a statement of
// the batch waiting in the middle (`esperaNoMeio`) or just before the COMMIT. `comOsComandos`: the
// COMMIT travels with the writes, as a keyed command's. Checks that nothing of the rolled-back
// try stays outside it, that the COMMIT did not pass for done, and that the finishing is done
// once, whole.
void ConfereFinalizacaoDesfeitaPeloNo(BancoTeste& banco, Conexao& conexao, Conexao& outra,
                                      bool esperaNoMeio, bool comOsComandos);
