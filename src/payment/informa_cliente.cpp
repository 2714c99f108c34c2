/*
 * The customer step of the payment window: a lookup by CPF or phone fills the form from
 * cadcliente, and a postal-code answer fills the address. Saving writes the customer, finds its
 * code again, and puts it on the open order. Procura sets Novo and CodigoDoCliente, which
 * btnFinalizarClick reads to choose between insert and update, so the form's state after the last
 * lookup decides which one runs. The writes to the customer, the order and the order items are
 * confirmed together before the customer becomes the register's.
 */
#include "informa_cliente.h"

#include "busca_cliente.h"
#include "cpf.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "servidor/erro_banco.h"
#include "servidor/transacao.h"
#include "valores/texto.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// Keeps only the digits, so "123.456.789-09" gives 12345678909; text with no digits gives 0, which
// callers read as "nothing typed".
qint64 numero(const QString& texto) {
    return SoNumeros(texto).toLongLong();
}

// Text written into a column: never null, cut to the column's width.
QString coluna(const QString& texto, int largura) {
    return texto.isNull() ? QStringLiteral("") : SemControles(texto).left(largura);
}

// Trims, drops accents and uppercases, so the service's text matches the unaccented uppercase
// patterns below, such as "ATE" and "IMPAR".
QString limpa(const QString& texto) {
    return RetiraAcentuacao(texto.trimmed()).toUpper();
}

// The postal code service's complement of a street with several codes says which numbers the
// code covers ("ATE 1099 - LADO IMPAR", "DE 1100 AO FIM"), not where the customer lives.
bool faixaDeNumeros(const QString& complemento) {
    // Compiled once. The alternatives are: a leading ATE, DE or DO before a digit; a leading
    // number range such as "10 A 99" or "10/20"; a trailing "AO FIM"; and LADO at the start, or
    // LADO PAR or LADO IMPAR at the end. For example, "DE 1100 AO FIM" matches both the first and
    // the third.
    static const QRegularExpression faixa(QStringLiteral(
        "^(ATE|DE|DO) \\d|^\\d+ ?(A|AO|/) ?\\d|\\bAO FIM$|^LADO |LADO (PAR|IMPAR)$"));
    return faixa.match(complemento).hasMatch();
}

}  // namespace

void InformaCliente::edtCPFExit() {
    if (!CpfValido(Tela.edtCPF)) {
        caixa_.dialogos().Mensagem("Atenção", "Documento Inválido", Icone::Aviso);
        Tela.edtCPF = "000.000.000-00";
        return;
    }
    // Only a CPF whose digits add up to a nonzero number is looked up.
    if (numero(Tela.edtCPF) > 0) {
        Procura(Tela.edtCPF, QString());
    }
}

void InformaCliente::edtTelefoneExit() {
    if (numero(Tela.edtTelefone) > 0) {
        Procura(QString(), Tela.edtTelefone);
    }
}

void InformaCliente::Procura(const QString& cpf, const QString& telefone) {
    // Starts as a new customer, so an empty result leaves Novo true and saving inserts; only a row
    // found sets it back to false.
    Novo = true;
    Query q(caixa_.conexao());
    q.SQL = QStringList{
        "select dtnascimento,codcli,cliente,tel1,endereco,numero,cep,complemento,bairro,"
        "codmunicipio,cpf,cidade,uf",
        "from cadcliente"};
    // The CPF wins whenever it has digits; the typed text, punctuation included, is compared with
    // the stored column.
    if (numero(cpf) > 0) {
        q.SQL << "where cpf=:texto";
        q.ParamByName("texto", cpf);
    } else {
        q.SQL << "where tel1=:texto";
        q.ParamByName("texto", telefone);
    }
    q.Open();
    // Clears the code of any earlier lookup; when nothing is found it stays "0".
    CodigoDoCliente = "0";
    if (q.IsEmpty()) {
        return;
    }
    // The row found overwrites the whole form, including the CPF or phone that was typed.
    Tela.edtTelefone = q.FieldByName("tel1").AsString();
    Tela.edtNome = q.FieldByName("cliente").AsString();
    Tela.edtEndereco = q.FieldByName("endereco").AsString();
    Tela.edtNumero = q.FieldByName("numero").AsString();
    Tela.edtCEP = q.FieldByName("cep").AsString();
    Tela.edtComplemento = q.FieldByName("complemento").AsString();
    Tela.edtBairro = q.FieldByName("bairro").AsString();
    Tela.edtCodMunicipio = q.FieldByName("codmunicipio").AsString();
    Tela.edtCPF = q.FieldByName("cpf").AsString();
    Tela.edtUF = q.FieldByName("uf").AsString();
    Tela.edtCidade = q.FieldByName("cidade").AsString();
    Tela.dtNascimento = q.FieldByName("dtnascimento").AsString();
    CodigoDoCliente = q.FieldByName("codcli").AsString();
    Novo = false;
}

void InformaCliente::CEP1BuscaEfetuada(const std::vector<EnderecoCep>& enderecos) {
    if (enderecos.empty()) {
        caixa_.dialogos().Mensagem("Atenção", "Nenhum Endereço encontrado", Icone::Aviso);
        return;
    }
    // Each address overwrites the same fields, so with several answers only the last one is kept.
    for (const EnderecoCep& e : enderecos) {
        const QString rua =
            e.tipoLogradouro.isEmpty() ? e.logradouro : e.tipoLogradouro + " " + e.logradouro;
        Tela.edtEndereco = coluna(limpa(rua), 100);
        const QString complemento = limpa(e.complemento);
        // A complement that only gives the code's number range is left blank instead of being
        // shown as the customer's.
        Tela.edtComplemento = faixaDeNumeros(complemento) ? QString() : coluna(complemento, 60);
        Tela.edtBairro = coluna(limpa(e.bairro), 60);
        Tela.edtCidade = coluna(limpa(e.municipio), 60);
        Tela.edtCodMunicipio = coluna(e.codigoIbge.trimmed(), 11);
        Tela.edtUF = coluna(e.uf.trimmed(), 2);
    }
}

void InformaCliente::btnFinalizarClick() {
    // Parses the date as, for example, "05/03/1990"; "31/02/1990" is invalid and throws before any
    // write.
    const QDate nascimento = QDate::fromString(Tela.dtNascimento.trimmed(), "dd/MM/yyyy");
    if (!nascimento.isValid()) {
        throw ErroBanco(QStringLiteral("'%1' não é uma data válida").arg(Tela.dtNascimento));
    }
    // Each text is cut to its column's width; the municipality code keeps only its digits.
    const QList<QPair<QString, QVariant>> campos{
        {"cliente", coluna(Tela.edtNome, 150)},
        {"tel1", coluna(Tela.edtTelefone, 20)},
        {"endereco", coluna(Tela.edtEndereco, 100)},
        {"numero", coluna(Tela.edtNumero, 10)},
        {"cep", coluna(Tela.edtCEP, 10)},
        {"complemento", coluna(Tela.edtComplemento, 60)},
        {"bairro", coluna(Tela.edtBairro, 60)},
        {"codmunicipio", SoNumeros(Tela.edtCodMunicipio).left(11)},
        {"cpf", coluna(Tela.edtCPF, 14)},
        {"cidade", coluna(Tela.edtCidade, 60)},
        {"uf", coluna(Tela.edtUF, 2)},
        {"dtnascimento", nascimento}};
    // Binds the same values to the write and then to the select, so the select compares exactly
    // the texts that were written.
    auto parametros = [&campos](Query& q) {
        for (const auto& [nome, valor] : campos) {
            q.ParamByName(nome, valor);
        }
    };
    const SessaoOperador& sessao = caixa_.Sessao;
    Transacao transacao(caixa_.conexao());
    Query qryEu(caixa_.conexao());
    qryEu.SQL = QStringList{Novo ? "insert into cadcliente set " : "update cadcliente set ",
                            "cliente=:cliente",
                            ",tel1=:tel1",
                            ",endereco=:endereco",
                            ",numero=:numero",
                            ",cep=:cep",
                            ",complemento=:complemento",
                            ",bairro=:bairro",
                            ",codmunicipio=:codmunicipio",
                            ",cpf=:cpf",
                            ",cidade=:cidade",
                            ",uf=:uf",
                            ",dtnascimento=:dtnascimento"};
    // A new row gets the creation date and the code of the user who created it; an update records
    // who changed the row and is limited to CodigoDoCliente.
    if (Novo) {
        qryEu.SQL << ",dtcadastro=current_date"
                  << ",usuario=:operador"
                  << ",codusuario=:codusuario";
        qryEu.ParamByName("codusuario", coluna(sessao.CodUsuario, 11));
    } else {
        qryEu.SQL << ",dtultalteracao=current_date"
                  << ",usualteracao=:operador"
                  << "where codcli=:codcli";
        qryEu.ParamByName("codcli", numero(CodigoDoCliente));
    }
    qryEu.ParamByName("operador", coluna(sessao.NomeLogin, 15));
    parametros(qryEu);
    qryEu.ExecSQL();

    qryEu.Close();
    // Finds the code of the saved row by matching every field that was just written.
    qryEu.SQL = QStringList{"select codcli from cadcliente ",
                            "where cliente=:cliente",
                            "and tel1=:tel1",
                            "and endereco=:endereco",
                            "and numero=:numero",
                            "and cep=:cep",
                            "and complemento=:complemento",
                            "and bairro=:bairro",
                            "and codmunicipio=:codmunicipio",
                            "and cpf=:cpf",
                            "and cidade=:cidade",
                            "and uf=:uf",
                            "and dtnascimento=:dtnascimento"};
    parametros(qryEu);
    qryEu.Open();
    CodigoDoCliente = qryEu.FieldByName("codcli").AsString();
    // A code of 0, meaning no row matched, leaves the order alone and skips the selection below.
    if (numero(CodigoDoCliente) > 0) {
        // Both the order and its items receive the customer for the current order number.
        for (const char* tabela : {"pedido", "pedidoitens"}) {
            Query q(caixa_.conexao());
            q.SQL = QStringList{QStringLiteral("update %1 set codcli=:codcli").arg(tabela),
                                "where numped=:numped"};
            q.ParamByName("codcli", numero(CodigoDoCliente));
            q.ParamByName("numped", numero(caixa_.Estado.NumPedAtual));
            q.ExecSQL();
        }
    }
    transacao.Confirma();
    // Runs only after the commit, so the register's customer is always one that is stored.
    if (numero(CodigoDoCliente) > 0) {
        // The payment window finishes the sale with the register's customer: it is this one now.
        EscolheCliente(caixa_, numero(CodigoDoCliente), true);
    }
}
