/*
 * Builds and runs the sale-finishing window: it lays out the discount, delivery, credit and tender
 * fields and keeps them in step with a Pagamento object that does the arithmetic. A typed amount
 * goes through the campos_ table (widget, TelaPagamento member, field name) into Pagamento, which
 * recomputes. espelha then copies every amount back to the widgets, except the one still being
 * typed. FormKeyDown routes keys: Enter on the customer, PIX or credit-code field runs a lookup, a
 * charge or the credit use, and the function keys jump to fields or act. Finishing hands
 * FinalizacaoVenda an EntradaFinalizacao built from the widgets and the confirmed PIX, run inside
 * the register's contingency wrapper.
 */
#include "desc_especial.h"

#include "caixa_letras.h"
#include "clientes.h"
#include "informa_cliente.h"
#include "liberacao_preco2.h"
#include "pix.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "servidor/erro_banco.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace {

// Money as text with two decimals through FormatFloat's "0.00" pattern; used both for the fields
// and for the discount-limit warning.
QString texto(Dinheiro valor) {
    return FormatFloat("0.00", valor.ParaDouble());
}

// A bold caption owned by pai, so Qt deletes it together with its parent.
QLabel* legenda(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

// Shared by every money field: it starts at "0,00", is right-aligned and uses a 13-point bold
// font. Read-only fields only display amounts that Pagamento computed.
QLineEdit* TfrmDescEspecial::campoDinheiro(const QString& nome, bool digitavel) {
    auto* campo = new QLineEdit("0,00", Panel2);
    campo->setObjectName(nome);
    campo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Twelve characters keep every sum of the window far inside the money type's range. Money is
    // typed in cents and never negative.
    campo->setMaxLength(12);
    // Digits with dots as thousand separators, one optional comma and at most two decimals:
    // "1.234,56" passes, and a third decimal such as "12,345" is refused as it is typed.
    campo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(R"([0-9.]*,?[0-9]{0,2})"), campo));
    campo->setReadOnly(!digitavel);
    QFont f = campo->font();
    f.setPointSize(13);
    f.setBold(true);
    campo->setFont(f);
    return campo;
}

// finalizacao_ takes pagamento_ by reference, which works because pagamento_ is declared before it
// in the class and so is constructed first.
TfrmDescEspecial::TfrmDescEspecial(Caixa& caixa, QWidget* pai)
    : TfrmModelo(caixa.conexao(), caixa.dialogos(), pai),
      caixa_(caixa),
      pagamento_(caixa.dialogos()),
      finalizacao_(caixa, pagamento_) {
    setWindowTitle("FINALIZAR VENDA");
    setObjectName("TfrmDescEspecial");

    auto* topo = new QHBoxLayout(Panel1);
    topo->setContentsMargins(8, 2, 8, 2);
    topo->addWidget(legenda("DESCONTO GLOBAL", Panel1), 1);
    btnCliente = new QPushButton("Informar Cliente [F1]", Panel1);
    btnCliente->setAutoDefault(false);
    // Without focus, Enter never lands on this button; it is reached by click or by F1 in
    // FormKeyDown.
    btnCliente->setFocusPolicy(Qt::NoFocus);
    topo->addWidget(btnCliente);
    btnSair = BotaoSair(topo);

    edtPecDesc = campoDinheiro("edtPecDesc", true);
    edtVlDesc = campoDinheiro("edtVlDesc", true);
    edtVlEntrega = campoDinheiro("edtVlEntrega", true);
    edtVlLiq = campoDinheiro("edtVlLiq", true);
    edtCodCredito = new QLineEdit(Panel2);
    edtCodCredito->setObjectName("edtCodCredito");
    // Up to nine digits, so the code parsed with toLongLong in FormKeyDown stays small; an empty
    // field parses to 0 and is ignored there.
    edtCodCredito->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), edtCodCredito));
    edtDinheiro = campoDinheiro("edtDinheiro", true);
    EdtCartao = campoDinheiro("EdtCartao", true);
    edtDebito = campoDinheiro("edtDebito", true);
    edtPIX = campoDinheiro("edtPIX", true);
    edtPromissoria = campoDinheiro("edtPromissoria", true);
    edtCliente = new QLineEdit(Panel2);
    edtCliente->setObjectName("edtCliente");
    edtCliente->setMaxLength(60);
    CaixaLetras::Aplica(edtCliente, CaixaLetras::Modo::Maiusculas);
    spParcelas = new QSpinBox(Panel2);
    spParcelas->setObjectName("spParcelas");
    // Installments run from 1 to 6 and only matter for the credit card; espelha enables the box
    // only while that amount is above zero.
    spParcelas->setRange(1, 6);
    spParcelas->setValue(1);
    edtTroco = campoDinheiro("edtTroco", false);
    edtSaldo = campoDinheiro("edtSaldo", false);
    btnFinalizar = new QPushButton("FINALIZAR [F9]", Panel2);
    btnFinalizar->setObjectName("btnFinalizar");
    btnFinalizar->setAutoDefault(false);
    edtVlPedido = campoDinheiro("edtVlPedido", false);
    edtDocumento = new QLineEdit(Panel2);
    edtAutorizacao = new QLineEdit(Panel2);
    for (QLineEdit* e : {edtDocumento, edtAutorizacao}) {
        e->setMaxLength(40);
        CaixaLetras::Aplica(e, CaixaLetras::Modo::Maiusculas);
    }
    edtDocumento->setObjectName("edtDocumento");
    edtAutorizacao->setObjectName("edtAutorizacao");
    DBLookupComboBox1 = new QComboBox(Panel2);
    DBLookupComboBox1->setObjectName("DBLookupComboBox1");
    edtVlCredito = campoDinheiro("edtVlCredito", false);
    // The fields the cashier types amounts in (and the credit found) are yellow for good.
    for (QLineEdit* campo : {edtPecDesc, edtVlDesc, edtVlEntrega, edtDinheiro, EdtCartao, edtDebito,
                             edtPIX, edtPromissoria, edtVlCredito}) {
        campo->setProperty(kSempreAmarelo, true);
    }
    DBText2 = legenda(QString(), Panel2);
    DBText1 = legenda(QString(), Panel2);

    auto* grade = new QGridLayout(Panel2);
    grade->setHorizontalSpacing(14);
    // Puts a caption at column c and its field at c + 1, so each row holds two pairs: columns 0–1
    // on the left and 2–3 on the right.
    auto linha = [&](int l, int c, const QString& titulo, QWidget* campo) {
        grade->addWidget(legenda(titulo, Panel2), l, c);
        grade->addWidget(campo, l, c + 1);
    };
    linha(0, 0, "VALOR DO PEDIDO", edtVlPedido);
    linha(1, 0, "% DESCONTO [F7]", edtPecDesc);
    linha(2, 0, "DESCONTO", edtVlDesc);
    linha(3, 0, "TX. ENTREGA", edtVlEntrega);
    linha(4, 0, "VALOR LÍQUIDO", edtVlLiq);
    linha(5, 0, "CRÉDITO TROCA [F10]", edtCodCredito);
    linha(6, 0, "VALOR CRÉDITO", edtVlCredito);
    linha(7, 0, "VENDEDOR", DBLookupComboBox1);
    linha(0, 2, "DINHEIRO [F2]", edtDinheiro);
    linha(1, 2, "CARTÃO DE CRÉDITO [F3]", EdtCartao);
    linha(2, 2, "PARCELAS", spParcelas);
    linha(3, 2, "CARTÃO DE DÉBITO [F4]", edtDebito);
    linha(4, 2, "PIX [F5]", edtPIX);
    auto* promissoria = new QWidget(Panel2);
    auto* lp = new QHBoxLayout(promissoria);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->addWidget(edtPromissoria, 1);
    lp->addWidget(legenda("30 DIAS", promissoria));
    linha(5, 2, "PROMISSÓRIA [F6]", promissoria);
    linha(6, 2, "CPF/CLIENTE [F8]", edtCliente);
    // Customer name and city, filled by mostraCliente, each spanning the right-hand caption and
    // field columns.
    grade->addWidget(DBText2, 7, 2, 1, 2);
    grade->addWidget(DBText1, 8, 2, 1, 2);
    // The warning has the window's width, and wraps rather than lose its end.
    lblDescontoAcima = legenda(QString(), Panel2);
    lblDescontoAcima->setObjectName("lblDescontoAcima");
    lblDescontoAcima->setStyleSheet("color: #c00000; font-weight: bold;");
    lblDescontoAcima->setWordWrap(true);
    grade->addWidget(lblDescontoAcima, 9, 0, 1, 4);
    linha(10, 0, "TROCO", edtTroco);
    linha(10, 2, "SALDO A PARCELAR", edtSaldo);
    grade->addWidget(btnFinalizar, 11, 0, 1, 4);
    grade->setRowStretch(8, 1);  // the free height below the customer, not between its lines
    // Both columns of amounts share the width: "30 DIAS" beside the promissory note never
    // squeezes its amount.
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(3, 1);
    // Below the visible area: reached only by moving the focus onto them.
    edtDocumento->setGeometry(0, 2000, 10, 10);
    edtAutorizacao->setGeometry(0, 2020, 10, 10);
    resize(760, 520);

    // "PARCELAS" follows the credit card's amount; without one it is disabled and skipped.
    QWidget* ordem[] = {edtPecDesc,    edtVlDesc,      edtVlEntrega,      edtVlLiq,
                        edtCodCredito, edtDinheiro,    EdtCartao,         spParcelas,
                        edtDebito,     edtPIX,         edtPromissoria,    edtCliente,
                        edtTroco,      edtSaldo,       btnFinalizar,      edtVlPedido,
                        edtDocumento,  edtAutorizacao, DBLookupComboBox1, edtVlCredito};
    // Chains each widget to the next: the 20 entries give 19 setTabOrder calls, starting from the
    // pair (0, 1).
    for (size_t i = 1; i < std::size(ordem); ++i) {
        setTabOrder(ordem[i - 1], ordem[i]);
    }

    using C = Pagamento::Campo;
    // Each entry ties a widget to the TelaPagamento member it shows and to the field name passed
    // to Pagamento::Alterado. Change, balance, order value and credit are read-only, so espelha is
    // the only thing that writes them.
    campos_ = {{edtPecDesc, &TelaPagamento::edtPecDesc, C::PecDesc},
               {edtVlDesc, &TelaPagamento::edtVlDesc, C::VlDesc},
               {edtVlEntrega, &TelaPagamento::edtVlEntrega, C::VlEntrega},
               {edtVlLiq, &TelaPagamento::edtVlLiq, C::VlLiq},
               {edtDinheiro, &TelaPagamento::edtDinheiro, C::Dinheiro},
               {EdtCartao, &TelaPagamento::EdtCartao, C::Cartao},
               {edtDebito, &TelaPagamento::edtDebito, C::Debito},
               {edtPIX, &TelaPagamento::edtPIX, C::PIX},
               {edtPromissoria, &TelaPagamento::edtPromissoria, C::Promissoria},
               {edtTroco, &TelaPagamento::edtTroco, C::VlPedido},
               {edtSaldo, &TelaPagamento::edtSaldo, C::VlPedido},
               {edtVlPedido, &TelaPagamento::edtVlPedido, C::VlPedido},
               {edtVlCredito, &TelaPagamento::edtVlCredito, C::VlCredito}};
    // Only editable fields get handlers, because read-only fields can never emit textEdited.
    for (const CampoValor& c : campos_) {
        if (!c.campo->isReadOnly()) {
            liga(c);
        }
    }
    // The credit code is kept as text, not money. As with the money fields, only focused edits
    // count, and the customer's side is not told at each key.
    connect(edtCodCredito, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (edtCodCredito->hasFocus()) {
            pagamento_.Tela.edtCodCredito = t;
            pagamento_.Alterado(Pagamento::Campo::CodCredito);
            espelha(false);
        }
    });
    connect(btnFinalizar, &QPushButton::clicked, this, &TfrmDescEspecial::btnFinalizarClick);
    connect(btnSair, &QPushButton::clicked, this, &TfrmDescEspecial::btnSairClick);
    connect(btnCliente, &QPushButton::clicked, this, &TfrmDescEspecial::btnClienteClick);
    // Every 300 ms, pisca alternates the change and balance text between red and black while the
    // amount is above zero.
    connect(&Timer1, &QTimer::timeout, this,
            [this] { pisca(edtTroco, pagamento_.Tela.edtTroco, trocoAceso_); });
    connect(&Timer2, &QTimer::timeout, this,
            [this] { pisca(edtSaldo, pagamento_.Tela.edtSaldo, saldoAceso_); });
    Timer1.start(300);
    Timer2.start(300);

    // A dynamic charge hands the register's PIX bank to the window so it can follow the
    // confirmation; a static one passes nullptr. confirmacao is filled either way, but the caller
    // uses it only when true is returned.
    MostraPix = [this](const CobrancaPix::Codigo& codigo, ConfirmacaoPix& confirmacao) {
        TfrmPix pix(caixa_, codigo, codigo.dinamica ? caixa_.BancoDoPix.get() : nullptr, this);
        const bool recebido = pix.exec() == QDialog::Accepted;
        confirmacao = {pix.E2eId, pix.PagoEm};
        return recebido;
    };
    // The supervisor's price-release window; FinalizacaoVenda gets back whatever discount it
    // released.
    finalizacao_.MostraLiberacaoPreco = [this] {
        TfrmLiberacaoPreco2 liberacao(caixa_, pagamento_, this);
        liberacao.exec();
        return liberacao.DescontoLiberado;
    };

    // FormCreate
    vendedores_ = ListaVendedores(caixa_.ConexaoDeLeitura());
    // The item text is the name and the item data is codfunc. Item indexes match vendedores_
    // indexes, which btnFinalizarClick relies on when it picks the salesperson.
    for (const Vendedor& v : vendedores_) {
        DBLookupComboBox1->addItem(v.nome, v.codfunc);
    }
    // With no salespeople, the index stays -1 and the bounds check in btnFinalizarClick leaves the
    // sale without one.
    DBLookupComboBox1->setCurrentIndex(0);
    // The order value is parsed from the text of the main screen's total label.
    pagamento_.DefineValorPedido(Dinheiro::DeTexto(caixa_.Tela.lblTotal));
    // On failure descontoMaximo_ stays empty, and mostraLimiteDoDesconto then shows no warning.
    try {
        descontoMaximo_ = finalizacao_.DescontoMaximo();
    } catch (const std::exception& e) {
        qWarning("Limite de desconto não lido: %s", e.what());  // asked again at the finishing
    }
    // The first espelha fills every field and also informs the customer's side, because
    // paraOCliente defaults to true.
    espelha();
    mostraCliente();
    edtPecDesc->setFocus();
}

// A discount above the branch's limit is flagged as it is typed, not only at the finishing.
void TfrmDescEspecial::mostraLimiteDoDesconto() {
    // With a limit of 10 and 12% given, the label names the 10 with two decimals. At exactly 10%,
    // or with no limit read, it is cleared.
    const bool acima = descontoMaximo_ && pagamento_.PercentualDado() > *descontoMaximo_;
    lblDescontoAcima->setText(
        acima ? QStringLiteral("DESCONTO ACIMA DE %1%: PRECISA DA LIBERAÇÃO DE UM SUPERVISOR")
                    .arg(texto(*descontoMaximo_))
              : QString());
}

// Any other key returns false so FormKeyDown goes on. selectAll makes the next digit typed replace
// the old amount instead of adding to it.
bool TfrmDescEspecial::vaiParaCampo(int tecla) {
    QWidget* campo = nullptr;
    switch (tecla) {
        case Qt::Key_F2:
            campo = edtDinheiro;
            break;
        case Qt::Key_F3:
            campo = EdtCartao;
            break;
        case Qt::Key_F4:
            campo = edtDebito;
            break;
        case Qt::Key_F5:
            campo = edtPIX;
            break;
        case Qt::Key_F6:
            campo = edtPromissoria;
            break;
        case Qt::Key_F7:
            campo = edtPecDesc;
            break;
        case Qt::Key_F8:
            campo = edtCliente;
            break;
        case Qt::Key_F10:
            campo = edtCodCredito;
            break;
        default:
            return false;
    }
    campo->setFocus();
    if (auto* edicao = qobject_cast<QLineEdit*>(campo)) {
        edicao->selectAll();
    }
    return true;
}

void TfrmDescEspecial::liga(const CampoValor& c) {
    connect(c.campo, &QLineEdit::textEdited, this, [this, c](const QString& t) {
        if (!c.campo->hasFocus()) {
            return;  // only what the cashier types into the focused field computes
        }
        // The typed text is parsed into the entry's TelaPagamento member, e.g. "12,5" into 12.50,
        // before Pagamento recomputes the rest.
        pagamento_.Tela.*c.valor = Dinheiro::DeTexto(t);
        pagamento_.Alterado(c.nome);
        if (c.nome == Pagamento::Campo::PIX) {
            pixConfirmado_.reset();  // a new amount is a new charge
            confirmacaoPix_ = {};
        }
        espelha(false);  // the customer sees the amount once it is entered, not each key
    });
    // Left, a field shows its amount as money: "100,00" for the "100" typed.
    connect(c.campo, &QLineEdit::editingFinished, this, [this, c] {
        // Leaving the field is the "as entered" moment, so the customer's side is told here rather
        // than on every key.
        c.campo->setText(texto(pagamento_.Tela.*c.valor));
        contaAoCliente();
    });
}

void TfrmDescEspecial::contaAoCliente() {
    if (AoMudarValores) {
        AoMudarValores(pagamento_.Tela);
    }
}

void TfrmDescEspecial::espelha(bool paraOCliente) {
    // The installments box is active only while some amount is on the credit card.
    spParcelas->setEnabled(pagamento_.Tela.EdtCartao > Dinheiro());
    mostraLimiteDoDesconto();
    if (paraOCliente) {
        contaAoCliente();
    }
    const QWidget* focado = QApplication::focusWidget();
    for (const CampoValor& c : campos_) {
        const Dinheiro valor = pagamento_.Tela.*c.valor;
        // If the cashier typed "10" and Pagamento keeps 10.00, the text stays "10". If Pagamento
        // keeps a different amount, the field is overwritten with it.
        if (c.campo == focado && Dinheiro::DeTexto(c.campo->text()) == valor) {
            continue;  // what the cashier is typing stays as typed
        }
        c.campo->setText(texto(valor));
    }
}

void TfrmDescEspecial::pisca(QLineEdit* campo, Dinheiro valor, bool& aceso) {
    // A positive amount flips the colour on each tick; zero or less holds it at red.
    aceso = valor > Dinheiro() ? !aceso : true;
    QPalette p = campo->palette();
    p.setColor(QPalette::Text, aceso ? Qt::red : Qt::black);
    campo->setPalette(p);
}

void TfrmDescEspecial::mostraCliente() {
    const Query& cliente = caixa_.qryCliente;
    // The name and city go blank when the register's customer query is closed or has no row.
    const bool temLinha = cliente.Active() && !cliente.IsEmpty();
    DBText2->setText(temLinha ? cliente.FieldByName("CLIENTE").AsString() : QString());
    DBText1->setText(temLinha ? cliente.FieldByName("CIDADE").AsString() : QString());
}

bool TfrmDescEspecial::FormKeyDown(QKeyEvent* tecla) {
    // Enter on the customer field runs the lookup and then carries on, so the key still reaches
    // the handling further down.
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (enter && QApplication::focusWidget() == edtCliente) {
        edtClienteKeyDown();
    }
    // Only a positive amount typed in the PIX field starts a charge. After a confirmation with
    // balance left, the key also carries on to the handling below.
    if (enter && QApplication::focusWidget() == edtPIX &&
        Dinheiro::DeTexto(edtPIX->text()) > Dinheiro()) {
        if (!edtPIXKeyDown()) {
            return true;  // given up: the amount is cleared and the field keeps the focus
        }
        if (pagamento_.Tela.edtSaldo == Dinheiro()) {
            btnFinalizar->setFocus();  // paid: what is left is to finish (F9 or Enter)
            return true;
        }
    }
    if (enter && focusWidget() == btnFinalizar) {
        btnFinalizarClick();
        return true;
    }
    // The tender keys are checked before the credit-code lookup, so F-keys never trigger it.
    if (vaiParaCampo(tecla->key())) {
        return true;
    }
    if (enter && QApplication::focusWidget() == edtCodCredito &&
        SoNumeros(edtCodCredito->text()).toLongLong() > 0) {
        edtCodCreditoKeyDown();
    }
    switch (tecla->key()) {
        case Qt::Key_Escape:
            btnSairClick();
            return true;
        case Qt::Key_F9:
            btnFinalizarClick();
            return true;
        case Qt::Key_F1:
            btnClienteClick();
            return true;
        default:
            return TfrmModelo::FormKeyDown(tecla);
    }
}

void TfrmDescEspecial::edtClienteKeyDown() {
    try {
        // When BuscaCliente returns true, the customer list window is opened on edtCliente. The
        // name and city are refreshed afterwards whether or not that succeeded.
        if (finalizacao_.BuscaCliente(edtCliente->text())) {
            TfrmClientes clientes(caixa_, edtCliente, this);
            clientes.exec();
        }
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
    }
    mostraCliente();
}

// Enter on "PIX" with an amount: the code for it, shown until the payment is confirmed.
bool TfrmDescEspecial::edtPIXKeyDown() {
    // codigo stays empty when the charge fails, so the code falls through to clearing the amount
    // below, as it does when the cashier gives the PIX up.
    std::optional<CobrancaPix::Codigo> codigo;
    // A charge that cannot be made leaves no PIX amount behind: nobody could confirm it.
    const QString apagado = QStringLiteral("\r\rO valor do PIX foi apagado.");
    try {
        codigo = CobrancaPix(caixa_).ParaOValor(pagamento_.Tela.edtPIX);
    } catch (const ErroBanco& e) {
        dialogos().Mensagem("PIX", e.Mensagem() + apagado, Icone::Erro);
    } catch (const std::exception& e) {
        dialogos().Mensagem("PIX", QString::fromUtf8(e.what()) + apagado, Icone::Aviso);
    }
    ConfirmacaoPix confirmacao;
    if (codigo && MostraPix(*codigo, confirmacao)) {
        pixConfirmado_ = *codigo;
        confirmacaoPix_ = confirmacao;
        contaAoCliente();  // the customer's side back from the QR code to the payment
        return true;
    }
    // Clearing goes through Pagamento::Alterado so change and balance are recomputed, and espelha
    // informs the customer's side.
    pixConfirmado_.reset();
    pagamento_.Tela.edtPIX = Dinheiro();
    pagamento_.Alterado(Pagamento::Campo::PIX);
    edtPIX->clear();
    espelha();
    return false;
}

void TfrmDescEspecial::edtCodCreditoKeyDown() {
    // The code is read from the field at Enter, because AproveitamentoDeCredito works from
    // TelaPagamento. The espelha that follows shows the credit found.
    pagamento_.Tela.edtCodCredito = edtCodCredito->text();
    try {
        finalizacao_.credito().AproveitamentoDeCredito();
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
    }
    espelha();
}

void TfrmDescEspecial::btnFinalizarClick() {
    EntradaFinalizacao entrada;
    entrada.edtCliente = edtCliente->text();
    entrada.edtDocumento = edtDocumento->text();
    entrada.edtAutorizacao = edtAutorizacao->text();
    entrada.spParcelas = spParcelas->value();
    // The txid and kind are sent only for a confirmed charge; the e2eid and payment time stay
    // empty until MostraPix confirms one.
    if (pixConfirmado_) {
        entrada.txidPix = pixConfirmado_->txid;
        entrada.pixDinamico = pixConfirmado_->dinamica;
    }
    entrada.e2eidPix = confirmacaoPix_.e2eid;
    entrada.pixPagoEm = confirmacaoPix_.pagoEm;
    const int atual = DBLookupComboBox1->currentIndex();
    // The index is checked because it is -1 when nothing is selected or the list is empty.
    if (atual >= 0 && atual < static_cast<int>(vendedores_.size())) {
        entrada.vendedor = vendedores_[atual];
    }
    // fecha stays false when finishing throws, so the window stays open after the message. espelha
    // runs in every case, so fields and customer side show what the attempt left.
    bool fecha = false;
    try {
        // An outage met here moves the register to contingency and the finishing is done there.
        caixa_.ComContingencia([&] { fecha = finalizacao_.btnFinalizarClick(entrada); });
    } catch (const ErroBanco& e) {
        dialogos().Mensagem("PDV LUMIRA", e.Mensagem(), Icone::Erro);
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
    }
    espelha();
    if (fecha) {
        accept();
    }
}

void TfrmDescEspecial::btnSairClick() {
    // Leaving clears the register's finished flag before the dialog is rejected.
    caixa_.Estado.VendaFinalizada = false;
    reject();
}

void TfrmDescEspecial::btnClienteClick() {
    // The customer window receives the register's CEP service URL, and the name and city labels
    // are refreshed once it closes.
    TfrmInformaCliente cliente(caixa_, caixa_.UrlCep, this);
    cliente.exec();
    mostraCliente();
}
