// The receipt of a sale whose customer (name, address, district, city, phones), product
// description, observation and salesperson come from the fuzzer's bytes, encoded for the ESC/POS
// model. Whatever the data, the printer gets the receipt's own commands only: with every
// printable byte and line end taken out, what is left (command bytes and their parameters below a
// blank) is exactly what a receipt of plain data gives.
#include "documents/cupom_nao_fiscal.h"
#include "posprinter/pos_printer.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "servidor/conexao.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {

class SemDialogos : public Dialogos {
public:
    void Mensagem(const QString&, const QString&, Icone) override {}
    bool Pergunta(const QString&, const QString&, Icone) override { return false; }
    std::optional<QString> Entrada(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

const QStringList kColunas{"numped",  "cpf",        "cnpj",       "cliente", "endereco", "numero",
                           "bairro",  "cidade",     "uf",         "tel1",    "tel2",     "tel3",
                           "codprod", "und",        "descricao",  "qt",      "punit",    "vlliq",
                           "obs1",    "vldesconto", "TaxEntrega", "vlTroco", "codfunc"};

// The bytes the ESC/POS printer gets for a receipt of these texts (in kColunas order from "cpf"
// to "tel3", then "descricao" and "obs1").
QByteArray bytesDoCupom(Caixa& caixa, const QStringList& textos) {
    CupomNaoFiscal cupom(caixa);
    cupom.Agora = [] { return QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0)); };
    std::vector<QVariant> linha{42};
    for (int i = 0; i < 11; ++i) {
        linha.emplace_back(textos.at(i));
    }
    linha.insert(linha.end(), {QVariant(7), QVariant("UN"), QVariant(textos.at(11)), QVariant("1"),
                               QVariant(2.5), QVariant(2.5), QVariant(textos.at(12)), QVariant("0"),
                               QVariant(0.0), QVariant(0.0), QVariant(0)});
    cupom.qryPedido.Carrega(kColunas, {linha, linha});

    TPosPrinter impressora;
    QByteArray enviado;
    impressora.SetModelo(TPosPrinterModelo::ppEscPosEpson);
    impressora.SetPorta("NULL");
    impressora.Aguardar = [](int) {};
    impressora.OnEnviarStringDevice = [&enviado](const QByteArray& bytes, bool& tratado) {
        enviado += bytes;
        tratado = true;
    };
    impressora.Ativar();
    for (const QString& l : cupom.DocumentoImpressora(48)) {
        impressora.Buffer.Add(l);
    }
    impressora.Imprimir();
    return enviado;
}

QByteArray comandos(const QByteArray& bytes) {
    QByteArray resto;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\n' && b != '\r') {
            resto += c;
        }
    }
    return resto;
}

Caixa& caixa() {
    static int argc = 1;
    static char nome[] = "fuzz_cupom";
    static char* argv[] = {nome, nullptr};
    static QCoreApplication aplicacao(argc, argv);
    static Conexao conexao;
    static SemDialogos dialogos;
    static Caixa c(conexao, dialogos);
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    static const QByteArray esperado = comandos(bytesDoCupom(
        caixa(),
        {"529.982.247-25", "", "JOSE DA SILVA", "RUA DAS FLORES", "100", "CENTRO", "CAMPINAS", "SP",
         "(19)3232-1111", "(19)3232-2222", "(19)3232-3333", "ARROZ", "ENTREGAR CEDO"}));
    FuzzedDataProvider fonte(dados, tamanho);
    QStringList textos;
    for (int i = 0; i < 13; ++i) {
        const std::string t = fonte.ConsumeRandomLengthString(80);
        textos << QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    }
    // The lines that show only with data keep the comparison fair: a CPF and the first phone.
    textos[0] = "529.982.247-25" + textos[0];
    textos[8] = "(19)3232-1111" + textos[8];
    const QByteArray obtido = comandos(bytesDoCupom(caixa(), textos));
    if (obtido != esperado) {
        std::fprintf(stderr, "commands differ:\n  expected %s\n  got      %s\n",
                     esperado.toHex(' ').constData(), obtido.toHex(' ').constData());
        std::abort();
    }
    return 0;
}
