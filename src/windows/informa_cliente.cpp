/*
 * Edits a customer's data in masked and free-text fields and hands the work of lookups and saving
 * to InformaCliente (cliente_). The widgets and cliente_.Tela are kept in step by two steps. copia
 * writes every field into Tela before any call into cliente_, so each call sees the screen as
 * typed. espelha writes Tela back into the widgets afterwards, so the call's changes appear.
 * Leaving the CPF or phone field and a CEP search result each follow this copy, call, mirror
 * order; F9 or FINALIZAR copies first and then closes the dialog on success.
 */
#include "informa_cliente.h"

#include "caixa_letras.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "servidor/erro_banco.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit* campoCom(QWidget* pai, const char* nome, const QString& mascara, int tamanho) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    // A masked field takes its length from the mask, so only free-text fields get a maximum length
    // and the CaixaLetras mode.
    if (!mascara.isEmpty()) {
        e->setInputMask(mascara);
    } else {
        e->setMaxLength(tamanho);
        CaixaLetras::Aplica(e, CaixaLetras::Modo::Maiusculas);
    }
    return e;
}

// The text of a masked field with its punctuation, blanks as spaces ("   .   .   -  ").
QString textoMascarado(const QLineEdit* e) {
    QString t = e->displayText();
    // Every mask ends in ";_", which makes the blank character an underscore; replacing it gives
    // the form that copia stores and that espelha compares against.
    t.replace(u'_', u' ');
    return t;
}

}  // namespace

TfrmInformaCliente::TfrmInformaCliente(Caixa& caixa, const QString& urlCep, QWidget* pai)
    : TfrmModelo(caixa.conexao(), caixa.dialogos(), pai), cliente_(caixa), cep_(urlCep) {
    setWindowTitle("Infomar Cliente");
    auto* topo = new QHBoxLayout(Panel1);
    topo->setContentsMargins(8, 2, 8, 2);
    topo->addStretch(1);
    btnSair = BotaoSair(topo);

    edtCPF = campoCom(Panel2, "edtCPF", "999.999.999-99;_", 0);
    edtTelefone = campoCom(Panel2, "edtTelefone", "(99)99999-9999;_", 0);
    dtNascimento = campoCom(Panel2, "dtNascimento", "99/99/0000;_", 0);
    edtNome = campoCom(Panel2, "edtNome", {}, 150);
    edtCEP = campoCom(Panel2, "edtCEP", "99.999-999;_", 0);
    edtEndereco = campoCom(Panel2, "edtEndereco", {}, 100);
    edtNumero = campoCom(Panel2, "edtNumero", {}, 10);
    edtBairro = campoCom(Panel2, "edtBairro", {}, 60);
    edtCidade = campoCom(Panel2, "edtCidade", {}, 60);
    edtUF = campoCom(Panel2, "edtUF", {}, 2);
    edtComplemento = campoCom(Panel2, "edtComplemento", {}, 60);
    edtCodMunicipio = campoCom(Panel2, "edtCodMunicipio", {}, 11);
    // The hidden municipality code has no label row, but copia and espelha still carry it, so
    // cliente_ can fill it and read it back.
    edtCodMunicipio->setVisible(false);
    btnFinalizar = new QPushButton("FINALIZAR [F9]", Panel2);
    btnFinalizar->setAutoDefault(false);

    auto* grade = new QGridLayout(Panel2);
    const std::pair<const char*, QLineEdit*> linhas[] = {{"CPF", edtCPF},
                                                         {"WHATS APP", edtTelefone},
                                                         {"NASCIMENTO", dtNascimento},
                                                         {"NOME", edtNome},
                                                         {"CEP", edtCEP},
                                                         {"ENDEREÇO", edtEndereco},
                                                         {"NÚMERO", edtNumero},
                                                         {"BAIRRO", edtBairro},
                                                         {"CIDADE", edtCidade},
                                                         {"UF", edtUF},
                                                         {"COMPLEMENTO", edtComplemento}};
    int l = 0;
    QWidget* anterior = nullptr;
    // Each field sits in column 1 beside its label in column 0, and the tab order follows the rows
    // from top to bottom.
    for (const auto& [titulo, campo] : linhas) {
        grade->addWidget(new QLabel(QString::fromUtf8(titulo), Panel2), l, 0);
        grade->addWidget(campo, l++, 1);
        if (anterior) {
            setTabOrder(anterior, campo);
        }
        anterior = campo;
    }
    grade->addWidget(btnFinalizar, l, 0, 1, 2);
    setTabOrder(anterior, btnFinalizar);
    // The hidden field goes last in the tab chain, after the button.
    setTabOrder(btnFinalizar, edtCodMunicipio);
    resize(520, 460);

    connect(btnFinalizar, &QPushButton::clicked, this, &TfrmInformaCliente::btnFinalizarClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    edtCPF->installEventFilter(this);
    edtTelefone->installEventFilter(this);
    // The widgets are copied first so that CEP1BuscaEfetuada works from the screen as typed, and
    // are mirrored after it so the address it fills in appears.
    cep_.BuscaEfetuada = [this](const std::vector<EnderecoCep>& enderecos) {
        copia();
        cliente_.CEP1BuscaEfetuada(enderecos);
        espelha();
    };
    cep_.Falhou = [this](const QString& motivo) {
        dialogos().Mensagem("Atenção", motivo, Icone::Aviso);
    };
    edtCPF->setFocus();
}

void TfrmInformaCliente::copia() {
    TelaCliente& t = cliente_.Tela;
    t.edtCPF = textoMascarado(edtCPF);
    t.edtTelefone = textoMascarado(edtTelefone);
    t.dtNascimento = textoMascarado(dtNascimento);
    t.edtCEP = textoMascarado(edtCEP);
    t.edtNome = edtNome->text();
    t.edtEndereco = edtEndereco->text();
    t.edtNumero = edtNumero->text();
    t.edtBairro = edtBairro->text();
    t.edtCidade = edtCidade->text();
    t.edtUF = edtUF->text();
    t.edtComplemento = edtComplemento->text();
    t.edtCodMunicipio = edtCodMunicipio->text();
}

void TfrmInformaCliente::espelha() {
    const TelaCliente& t = cliente_.Tela;
    const std::pair<QLineEdit*, const QString*> campos[] = {{edtCPF, &t.edtCPF},
                                                            {edtTelefone, &t.edtTelefone},
                                                            {dtNascimento, &t.dtNascimento},
                                                            {edtNome, &t.edtNome},
                                                            {edtCEP, &t.edtCEP},
                                                            {edtEndereco, &t.edtEndereco},
                                                            {edtNumero, &t.edtNumero},
                                                            {edtBairro, &t.edtBairro},
                                                            {edtCidade, &t.edtCidade},
                                                            {edtUF, &t.edtUF},
                                                            {edtComplemento, &t.edtComplemento},
                                                            {edtCodMunicipio, &t.edtCodMunicipio}};
    for (const auto& [campo, texto] : campos) {
        // Masked fields are compared in the same blanks-as-spaces form that copia produced.
        // setText is then called only on fields whose text differs, so fields that are already
        // right are left alone.
        const QString atual = campo->inputMask().isEmpty() ? campo->text() : textoMascarado(campo);
        if (atual != *texto) {
            campo->setText(*texto);
        }
    }
}

// edtCPFExit and edtTelefoneExit: only when the focus moves on to another field of this window,
// not when a message box or a menu merely takes it for a moment.
bool TfrmInformaCliente::eventFilter(QObject* alvo, QEvent* evento) {
    const auto saiDoCampo = [&] {
        // A focus loss caused by window activation or by a popup does not count as leaving, and
        // neither does one while the window is hidden.
        const auto razao = static_cast<QFocusEvent*>(evento)->reason();
        return razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason && isVisible();
    };
    if (evento->type() == QEvent::FocusOut && (alvo == edtCPF || alvo == edtTelefone) &&
        saiDoCampo()) {
        copia();
        try {
            // After a database error is shown, espelha still runs, so whatever cliente_ changed in
            // Tela before failing appears on screen.
            alvo == edtCPF ? cliente_.edtCPFExit() : cliente_.edtTelefoneExit();
        } catch (const ErroBanco& e) {
            dialogos().Mensagem("PDV LUMIRA", e.Mensagem(), Icone::Erro);
        }
        espelha();
    }
    return TfrmModelo::eventFilter(alvo, evento);
}

bool TfrmInformaCliente::FormKeyDown(QKeyEvent* tecla) {
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    // Enter in the CEP field starts the search before the switch. The key then still reaches
    // TfrmModelo::FormKeyDown through the default branch.
    if (enter && QApplication::focusWidget() == edtCEP) {
        edtCEPKeyDown();
    }
    switch (tecla->key()) {
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_F9:
            btnFinalizarClick();
            return true;
        default:
            return TfrmModelo::FormKeyDown(tecla);
    }
}

void TfrmInformaCliente::edtCEPKeyDown() {
    // When TemInternet is empty or reports no connection, there is no search and no message.
    if (TemInternet && TemInternet()) {
        cep_.Busca(textoMascarado(edtCEP));
    }
}

void TfrmInformaCliente::btnFinalizarClick() {
    copia();
    try {
        // On a database error the dialog stays open with the fields as typed. On success it closes
        // without mirroring Tela back.
        cliente_.btnFinalizarClick();
    } catch (const ErroBanco& e) {
        dialogos().Mensagem("PDV LUMIRA", e.Mensagem(), Icone::Erro);
        return;
    }
    accept();
}
