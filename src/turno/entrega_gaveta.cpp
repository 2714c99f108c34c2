#include "entrega_gaveta.h"

#include "locais/diario_local.h"
#include "servidor/erro_banco.h"
#include "turno_caixa.h"
#include "valores/texto.h"

namespace {

constexpr int kChaveRepetida = 1062;

qint64 numero(const QString& texto) {
    return SoNumeros(texto).toLongLong();
}

}  // namespace

int EntregaGaveta(Conexao& conexao, DiarioLocal& diario, qint64 codfilial, QStringList* avisos) {
    const QList<DiarioLocal::ComandoGaveta> pendentes = diario.GavetaPendente();
    // A journal copied or restored from another machine delivers nothing until a person says it
    // is this register's (as its sales).
    if (diario.DeOutraMaquina()) {
        return static_cast<int>(pendentes.size());
    }
    int entregues = 0;
    for (const DiarioLocal::ComandoGaveta& c : pendentes) {
        // The journal is this machine's (see above): its openings are this machine's sessions.
        TurnoCaixa turno(conexao, codfilial, numero(c.autor.codcaixa), DiarioLocal::MaquinaAtual());
        const Dinheiro valor = Dinheiro::DeTexto(c.dados["valor"].toString());
        if (c.tipo == QLatin1String("abre")) {
            try {
                // Done before (a reply lost, a journal restored): its key says so; an opening
                // of a journal without keys is known by its register, operator, time and float.
                const bool feita =
                    turno.Feito(c.chave) ||
                    (!c.chavePropria &&
                     turno.AberturaRegistrada(numero(c.autor.codusur), c.feitoEm, valor));
                if (!feita) {
                    turno.Abre(numero(c.autor.codusur), valor, c.feitoEm, c.chave);
                }
            } catch (const ErroBanco& e) {
                if (e.Codigo() != kChaveRepetida) {
                    throw;
                }
                const QString aviso =
                    QStringLiteral(
                        "A abertura do caixa %1 feita sem o servidor (fundo de %2) não "
                        "foi registrada: o caixa já estava aberto no servidor. Confira "
                        "a gaveta com o supervisor.")
                        .arg(c.autor.codcaixa, valor.ParaTexto());
                qWarning("%s", qUtf8Printable(aviso));
                if (avisos) {
                    *avisos << aviso;
                }
            }
        } else {
            const std::optional<Turno> aberto = turno.Aberto();
            if (!aberto) {
                qWarning(
                    "Sangria ou suprimento feito sem o servidor espera: o caixa %s não está "
                    "aberto no servidor",
                    qUtf8Printable(c.autor.codcaixa));
                break;
            }
            // Done here, it belongs to this machine's drawer: never to a session another machine
            // on the same register number has open.
            if (!aberto->maquina.isEmpty() && aberto->maquina != DiarioLocal::MaquinaAtual() &&
                !turno.Feito(c.chave)) {
                qWarning(
                    "Sangria ou suprimento feito sem o servidor espera: o caixa %s está aberto "
                    "em outra máquina",
                    qUtf8Printable(c.autor.codcaixa));
                break;
            }
            const MovimentoCaixa m{c.tipo == QLatin1String("U") ? 'U' : 'S', valor,
                                   c.dados["motivo"].toString(), c.autor.login, c.feitoEm};
            turno.Movimenta(*aberto, m, numero(c.autor.codusur), c.chave, false);
        }
        diario.MarcaGavetaEntregue(c.id);
        ++entregues;
    }
    return static_cast<int>(pendentes.size()) - entregues;
}
