/*
 * Sells offline against a local copy and keeps a journal of each change. Entra opens the copy for
 * reading only when one exists and, once origem_ names a database, only when the copy was made
 * from that database, servers and branch. Every change to the sale in course is written to the
 * DiarioLocal journal first and then applied to itens_ by aplica. RetomaVenda replays the
 * journal's commands through the same aplica, so the list rebuilt after a restart matches the one
 * the cashier had. The journal opens on first use. Retidas rebuilds the refused sales for display
 * from their commands.
 */
#include "contingencia.h"

#include <map>

#include "locais/diario_local.h"
#include "locais/retrato_local.h"
#include "registro/dialogos.h"
#include "servidor/conexao.h"

#include <QJsonArray>

#include <algorithm>

namespace {

QJsonObject comoJson(const ListaItens::Item& item) {
    return {{"coditem", item.coditem}, {"codprod", item.codprod}, {"descricao", item.descricao},
            {"und", item.und},         {"qt", item.qt},           {"punit", item.punit},
            {"vlliq", item.vlliq}};
}

// Positional, in ListaItens::Item's order. The first member is left 0, as AcrescentaItem also
// leaves it.
ListaItens::Item deJson(const QJsonObject& o) {
    return {0,
            o["coditem"].toInteger(),
            o["descricao"].toString(),
            o["und"].toString(),
            o["qt"].toString(),
            o["punit"].toDouble(),
            o["vlliq"].toDouble(),
            o["codprod"].toInteger()};
}

}  // namespace

Contingencia::Contingencia(QString retrato, QString diario)
    : caminhoRetrato_(std::move(retrato)), caminhoDiario_(std::move(diario)) {}

Contingencia::~Contingencia() = default;

bool Contingencia::Entra() {
    // Calling Entra again while active changes nothing.
    if (ativa_) {
        return true;
    }
    const RetratoLocal::Resumo copia = RetratoLocal(caminhoRetrato_).Le();
    // An invalid feitoEm means there is no usable copy.
    if (!copia.feitoEm.isValid()) {
        return false;
    }
    // Before origem_ is given a database, any copy is accepted.
    if (!origem_.banco.isEmpty() &&
        !copia.DaMesmaOrigem(origem_.banco, origem_.servidores, origem_.codfilial)) {
        qWarning(
            "Cópia local não usada: feita do banco \"%s\" (%s), filial %lld; o caixa usa "
            "\"%s\", filial %lld",
            qUtf8Printable(copia.banco), qUtf8Printable(copia.servidores.join(", ")),
            copia.codfilial, qUtf8Printable(origem_.banco), origem_.codfilial);
        return false;
    }
    copiaFeitaEm_ = copia.feitoEm;
    // Leitura dereferences this, so it is usable only between a successful Entra and Sai.
    leitura_ = Conexao::ArquivoLocal(caminhoRetrato_);
    leitura_->Connect();
    ativa_ = true;
    return true;
}

void Contingencia::Sai() {
    ativa_ = false;
    leitura_.reset();
}

Conexao& Contingencia::Leitura() {
    return *leitura_;
}

DiarioLocal& Contingencia::Diario() {
    // Opened on first use with the author known so far. DefineAutor passes later changes on.
    if (!diario_) {
        diario_ = std::make_unique<DiarioLocal>(caminhoDiario_);
        diario_->DefineAutor(autor_);
    }
    return *diario_;
}

void Contingencia::DefineAutor(const DiarioLocal::Autor& autor) {
    autor_ = autor;
    if (diario_) {
        diario_->DefineAutor(autor_);
    }
}

void Contingencia::AbreVenda(qint64 numpedOnline, const std::vector<ListaItens::Item>& itens) {
    QJsonArray base;
    for (const ListaItens::Item& item : itens) {
        base.append(comoJson(item));
    }
    const QJsonObject dados{{"numped", numpedOnline}, {"itens", base}};
    qint64 venda = 0;
    // The sale's opening and its "abre" command with the online list are written inside one
    // EmTransacao.
    Diario().EmTransacao([&] {
        venda = Diario().AbreVenda();
        Diario().Registra(venda, QStringLiteral("abre"), dados);
    });
    vendaLocal_ = venda;
    provisorio_ = Diario().Le(venda)->Provisorio();
    // Applied after the write, the same way a replay applies it.
    aplica(QStringLiteral("abre"), dados);
}

bool Contingencia::RetomaVenda() {
    const auto aberta = Diario().VendaAberta();
    if (!aberta) {
        return false;
    }
    vendaLocal_ = aberta->local;
    provisorio_ = aberta->Provisorio();
    for (const DiarioLocal::Comando& c : Diario().Comandos(vendaLocal_)) {
        aplica(c.tipo, c.dados);
    }
    return true;
}

qint64 Contingencia::AcrescentaItem(qint64 codprod, const QString& descricao, const QString& und,
                                    const QString& qt, double punit) {
    // menor starts at 0, so positive codes never lower it. Local items get codes below every one
    // in the list: an empty list gives -1, and a list holding -1 and -2 gives -3.
    qint64 menor = 0;
    for (const ListaItens::Item& item : itens_) {
        menor = std::min(menor, item.coditem);
    }
    ListaItens::Item item{
        0,
        menor - 1,
        descricao,
        und,
        qt,
        punit,
        Dinheiro::DeDouble(punit)
            .VezesEmCentavos(Dinheiro::DeDouble(QString(qt).replace(',', '.').toDouble()))
            .ParaDouble(),
        codprod};
    const QJsonObject dados = comoJson(item);
    Diario().Registra(vendaLocal_, QStringLiteral("item"), dados);
    aplica(QStringLiteral("item"), dados);
    return item.coditem;
}

bool Contingencia::CancelaItem(qint64 coditem) {
    const bool existe = std::any_of(itens_.begin(), itens_.end(), [&](const ListaItens::Item& i) {
        return i.coditem == coditem;
    });
    // An unknown code writes nothing to the journal.
    if (!existe) {
        return false;
    }
    const QJsonObject dados{{"coditem", coditem}};
    Diario().Registra(vendaLocal_, QStringLiteral("cancela_item"), dados);
    aplica(QStringLiteral("cancela_item"), dados);
    return true;
}

void Contingencia::CancelaVenda() {
    Diario().EmTransacao([&] {
        Diario().Registra(vendaLocal_, QStringLiteral("cancela_venda"), {});
        Diario().Cancela(vendaLocal_);
    });
    vendaLocal_ = 0;
    provisorio_.clear();
    itens_.clear();
}

void Contingencia::RegistraPagamento(const QJsonObject& pagamento, bool final) {
    Diario().EmTransacao([&] {
        Diario().Registra(vendaLocal_,
                          final ? QStringLiteral("fecha") : QStringLiteral("pagamento"), pagamento);
        if (final) {
            Diario().Encerra(vendaLocal_);
        }
    });
    if (final) {
        // The finished sale is kept, with its payment, before the state of the sale in course is
        // cleared. A non-final payment is only written.
        ultimaEncerrada_ = {vendaLocal_, provisorio_, numpedOnline_, itens_, pagamento};
        vendaLocal_ = 0;
        provisorio_.clear();
        itens_.clear();
    }
}

// A command of the journal on the sale in course (as it is written, and again after a restart).
void Contingencia::aplica(const QString& tipo, const QJsonObject& dados) {
    // Types other than these three (the payments, "fecha") change nothing in itens_.
    if (tipo == QLatin1String("abre")) {
        numpedOnline_ = dados["numped"].toInteger();
        itens_.clear();
        for (const QJsonValue& v : dados["itens"].toArray()) {
            itens_.push_back(deJson(v.toObject()));
        }
    } else if (tipo == QLatin1String("item")) {
        itens_.push_back(deJson(dados));
    } else if (tipo == QLatin1String("cancela_item")) {
        const qint64 coditem = dados["coditem"].toInteger();
        std::erase_if(itens_, [&](const ListaItens::Item& i) { return i.coditem == coditem; });
    }
}

bool Contingencia::AdotaDiarioSePedido(Dialogos& dialogos) {
    // The question is asked only for a journal from another machine. A no leaves it unadopted.
    if (!Diario().DeOutraMaquina() ||
        !dialogos.Pergunta("Vendas em Contingência",
                           QStringLiteral("O diário de contingência deste caixa foi feito em outra "
                                          "máquina (uma cópia ou um backup restaurado). Enviar as "
                                          "vendas dele ao servidor como vendas deste caixa?"),
                           Icone::Pergunta)) {
        return false;
    }
    Diario().Adota();
    qWarning("Diário de contingência de outra máquina aceito neste caixa");
    return true;
}

QString Contingencia::ResumoPendentes() {
    const QList<DiarioLocal::Venda> pendentes = Diario().Pendentes();
    if (pendentes.isEmpty()) {
        return QStringLiteral("Nenhuma venda em contingência aguardando envio ao servidor.");
    }
    QStringList linhas;
    for (const DiarioLocal::Venda& v : pendentes) {
        linhas
            << (v.erro.isEmpty()
                    ? QStringLiteral("%1: aguardando envio").arg(v.Provisorio())
                    : QStringLiteral("%1: recusada pelo servidor: %2").arg(v.Provisorio(), v.erro));
    }
    return linhas.join('\n');
}

std::vector<ContingenciaDoCaixa::VendaRetida> Contingencia::Retidas() {
    std::vector<VendaRetida> retidas;
    for (const DiarioLocal::Venda& v : Diario().Pendentes()) {
        if (v.erro.isEmpty()) {
            continue;  // waiting for the server, not held
        }
        VendaRetida r{v.local, v.Provisorio(), v.abertaEm, {}, {}, {}, v.erro, v.codcaixa};
        // Ordered by coditem: codes 10, 11, -1 and -2 list as -2, -1, 10, 11, so local items come
        // first, newest first.
        std::map<qint64, QString> itens;  // the till's list: item -> "qt x description"
        auto anota = [&itens](const QJsonObject& item) {
            itens[item["coditem"].toInteger()] =
                item["qt"].toString() + QStringLiteral(" x ") + item["descricao"].toString();
        };
        for (const DiarioLocal::Comando& c : Diario().Comandos(v.local)) {
            // The operator is the author of the sale's first command that names one.
            if (r.operador.isEmpty()) {
                r.operador = c.autor.login;
            }
            if (c.tipo == QLatin1String("abre")) {
                for (const QJsonValue& item : c.dados["itens"].toArray()) {
                    anota(item.toObject());
                }
            } else if (c.tipo == QLatin1String("item")) {
                anota(c.dados);
            } else if (c.tipo == QLatin1String("cancela_item")) {
                itens.erase(c.dados["coditem"].toInteger());
            } else if (c.tipo == QLatin1String("fecha")) {
                // The total comes from the "fecha" command's liquido text, read as units for
                // Dinheiro::DeUnidades.
                r.total = Dinheiro::DeUnidades(
                    c.dados["trabalho"].toObject()["liquido"].toString().toLongLong());
            }
        }
        for (const auto& [_, item] : itens) {
            r.itens << item;
        }
        retidas.push_back(r);
    }
    return retidas;
}

std::vector<std::vector<QVariant>> Contingencia::Linhas() const {
    std::vector<std::vector<QVariant>> linhas;
    for (const ListaItens::Item& i : itens_) {
        // One row per item of the sale in course, each carrying the online order number.
        linhas.push_back(
            {i.coditem, numpedOnline_, i.descricao, i.und, i.qt, i.punit, i.vlliq, i.codprod});
    }
    return linhas;
}
