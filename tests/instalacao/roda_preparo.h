#pragma once

#include "instalacao/opcoes_instalacao.h"
#include "instalacao/preparo_banco.h"
#include "support/banco_teste.h"

#include <QString>
#include <QStringList>

#include <iostream>
#include <sstream>

// One run of the technician's tool with `opcoes`, its folder `pasta`, the first operator's
// password typed twice; what it printed goes to `saida`, even when it throws.
inline void RodaPreparo(const QStringList& opcoes, const QString& pasta, QString& saida) {
    std::istringstream entrada("abc1234\nabc1234\n");
    std::ostringstream impresso;
    auto* cin = std::cin.rdbuf(entrada.rdbuf());
    auto* cout = std::cout.rdbuf(impresso.rdbuf());
    struct Devolve {
        std::streambuf* cin;
        std::streambuf* cout;
        std::ostringstream& impresso;
        QString& saida;
        ~Devolve() {
            std::cin.rdbuf(cin);
            std::cout.rdbuf(cout);
            saida = QString::fromStdString(impresso.str());
        }
    } devolve{cin, cout, impresso, saida};
    PreparoBanco(LeOpcoes(opcoes), pasta, CaminhoFonte("db/schema.sql")).Roda();
}
