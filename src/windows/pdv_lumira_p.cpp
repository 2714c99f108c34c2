/*
 * The register's main sale window, a plain widget that mirrors the state kept in caixa_ and
 * forwards commands to it. The constructor wires caixa_'s hooks to the dialogs this window opens
 * and to Espelha, which copies caixa_.Tela and the sale state into every widget. Commands arrive
 * from function keys through PreviaTeclado and FormKeyDown, from Enter and "*" in the code field
 * through eventFilter, and from the command menu. All of them run through executa, which first
 * saves the typed code into Tela, then shows errors, tells contingencia_ the command ended,
 * mirrors the screen and restores the code field's focus and selection.
 */
#include "pdv_lumira_p.h"

#include "caixa_letras.h"
#include "calculadora.h"
#include "clientes.h"
#include "configuracao.h"
#include "consulta_produtos.h"
#include "desc_especial.h"
#include "grade_itens.h"
#include "impressao.h"
#include "payment/fechamento_venda.h"
#include "previa_teclado.h"
#include "registro/dialogos.h"
#include "registro/registro_log.h"
#include "reimpressao.h"
#include "rel_vendas.h"
#include "selecao_vendedor.h"
#include "servidor/erro_banco.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <utility>

namespace {

QLabel* rotulo(QWidget* pai, const QString& texto, const char* nome,
               Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    l->setAlignment(alinhamento);
    return l;
}

// Selectors name the window's own children only: dialogs opened on top keep their own look.
const char* kEstilo = R"(
TfrmPdvLumiraP { background: #10243e; }
TfrmPdvLumiraP > QWidget#Image1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #17365c, stop:1 #0b1a2c); }
TfrmPdvLumiraP > QWidget#Image1:disabled { background: #10243e; }
TfrmPdvLumiraP > QLabel { color: #f2f5f8; }
TfrmPdvLumiraP > QLabel[titulo="true"] { color: #a9c6ea; font-weight: bold; }
TfrmPdvLumiraP > QLabel#lblMensagem { color: #ffd75e; font-weight: bold; background: #0b1a2c; border-radius: 6px; }
TfrmPdvLumiraP > QLabel#lblProd { color: #ffffff; font-weight: bold; background: #0b1a2c; border-radius: 6px; padding: 0 8px; }
TfrmPdvLumiraP > QLabel#lblUnitario, TfrmPdvLumiraP > QLabel#lblSubTotal { color: #ffffff; font-weight: bold; background: #0b1a2c; border-radius: 4px; padding: 0 8px; }
TfrmPdvLumiraP > QLabel#lblTotal { color: #7dffa1; font-weight: bold; background: #050d17; border: 2px solid #2f6e47; border-radius: 8px; padding: 0 10px; }
TfrmPdvLumiraP > QLabel#Label6 { color: #7dffa1; font-weight: bold; }
TfrmPdvLumiraP > QLabel#lblCOO { color: #ffd75e; font-weight: bold; }
TfrmPdvLumiraP > QLabel#lblUsuario, TfrmPdvLumiraP > QLabel#lblCaixa { font-weight: bold; }
TfrmPdvLumiraP > QLabel#lblAtualizacao, TfrmPdvLumiraP > QLabel#Label52 { color: #7f9cc0; }
TfrmPdvLumiraP > QLineEdit { background: #ffffff; color: #000000; border: 2px solid #4f8fd8; border-radius: 4px; padding: 0 6px; font-weight: bold; }
TfrmPdvLumiraP > QLineEdit:disabled { background: #e9eef5; color: #000000; }
TfrmPdvLumiraP > QWidget#barraTopo, TfrmPdvLumiraP > QWidget#barraBase { background: #07111e; }
)";

}  // namespace

TfrmPdvLumiraP::TfrmPdvLumiraP(Conexao& conexao, Dialogos& dialogos, QWidget* pai,
                               const QString& arquivoIni)
    : QWidget(pai),
      Panel3(PosPrinter1, arquivoIni, true),
      caixa_(conexao, dialogos),
      dialogos_(dialogos),
      contingencia_(caixa_, dialogos, [this] { Espelha(); }),
      impressao_(caixa_, Panel3),
      gaveta_(caixa_, impressao_, this),
      cliente_(caixa_) {
    // caixa_ asks gaveta_ why the drawer is closed, so the two give one reason.
    caixa_.MotivoCaixaFechado = [this] { return gaveta_.MotivoFechado(); };
    PosPrinter1.SetModelo(TPosPrinterModelo::ppEscPosEpson);
    // A printer that answers its status stops a receipt it cannot print (no paper, cover open)
    // with a message naming that state; ports that cannot answer print as before.
    PosPrinter1.VerificarImpressora = true;
    Panel3.Controles = ConfiguracaoImpressora::DoComponente(PosPrinter1);
    setObjectName("TfrmPdvLumiraP");
    setWindowTitle("PDV LUMIRA");
    // Every selector in kEstilo names a direct child, so dialogs parented here keep their own
    // look.
    setStyleSheet(kEstilo);
    montaTela();
    montaMenu();
    new PreviaTeclado(this, [this](QKeyEvent* tecla) { return FormKeyDown(tecla); });
    // Edit1's filter turns "*" and Enter in the code field into register commands.
    Edit1->installEventFilter(this);
    // repaint paints at once instead of waiting for the event loop, so the screen changes even
    // while caixa_ is still inside a long operation.
    caixa_.Repinta = [this] {
        Espelha();
        repaint();
    };
    // Cleared again in the destructor, since the connection may outlive this window.
    conexao.AoReconectar = [this] { caixa_.ConexaoRestabelecida(); };
    // Each of these hooks mirrors first, so the screen behind the modal window shows the state
    // that window opens on.
    caixa_.MostraConsultaProdutos = [this] {
        Espelha();
        TfrmConsultaProdutos consulta(caixa_, this);
        consulta.exec();
    };
    caixa_.MostraDescEspecial = [this] {
        Espelha();
        TfrmDescEspecial pagamento(caixa_, this);
        cliente_.MostraPagamento(pagamento);
    };
    caixa_.ImprimirCupomNoFiscal = [this] { impressao_.ImprimirCupomNoFiscal(); };
    // Answers, from the receipt printing, the readings a sale's receipt has had, looked up by its
    // order number.
    caixa_.LeiturasDoCupom = [this](qint64 numped) {
        return impressao_.Cupom.LeiturasDaVenda(numped);
    };
    impressao_.MostraImpressao = [this](const QStringList& linhas) {
        TfrmImpressao copia(caixa_.conexao(), dialogos_, this);
        copia.AdicionaLinhas(linhas);
        copia.exec();
    };
    caixa_.MostraSelecaoVendedor = [this] {
        Espelha();
        TfrmSelecaoVendedor vendedor(caixa_, this);
        vendedor.exec();
    };
    // The grid's own context menu is off; its menuPedido signal opens a one-entry menu at the
    // given point instead.
    DBCtrlGrid1->setContextMenuPolicy(Qt::NoContextMenu);
    connect(DBCtrlGrid1, &GradeItens::menuPedido, this, [this](const QPoint& onde) {
        const int atual = DBCtrlGrid1->Atual();
        // A negative current row means no item is chosen, so no menu opens.
        if (atual < 0) {
            return;
        }
        QMenu menu(this);
        QAction* excluir = menu.addAction("Excluir Item");
        if (menu.exec(onde) == excluir) {
            // The item code is captured by value, so the deletion names the item chosen in the
            // menu, not whatever row is current when the command runs.
            const qint64 coditem = DBCtrlGrid1->Itens().at(atual).coditem;
            executa([this, coditem] { caixa_.ExcluirItem1Click(coditem); });
        }
    });
    // The window starts at 864 by 522, the frame in which montaTela gives every rectangle.
    resize(864, 522);
    Espelha();
}

void TfrmPdvLumiraP::montaTela() {
    Image1 = new QWidget(this);
    Image1->setObjectName("Image1");
    // escala_ records each widget with its rectangle in that frame; resizeEvent later hands it the
    // window's real size.
    escala_.Posiciona(Image1, QRect(0, 0, 864, 522));

    auto* barraTopo = new QWidget(this);
    barraTopo->setObjectName("barraTopo");
    escala_.Posiciona(barraTopo, QRect(0, 0, 864, 40));
    auto* titulo = rotulo(this, "PDV LUMIRA", "titulo");
    // Its own style sheet overrides kEstilo's label colour for this label alone.
    titulo->setStyleSheet("font-weight: bold; color: #ffffff;");  // its own look
    escala_.Posiciona(titulo, QRect(12, 4, 260, 32), 20);
    auto* rotuloCupom = rotulo(this, "CUPOM Nº", "rotuloCupom", Qt::AlignRight | Qt::AlignVCenter);
    // The "titulo" property is what kEstilo's QLabel[titulo="true"] rule matches.
    rotuloCupom->setProperty("titulo", true);
    escala_.Posiciona(rotuloCupom, QRect(560, 4, 120, 32), 12);
    lblCOO = rotulo(this, QString(), "lblCOO", Qt::AlignRight | Qt::AlignVCenter);
    escala_.Posiciona(lblCOO, QRect(690, 4, 162, 32), 20);

    lblMensagem = rotulo(this, "CAIXA LIVRE", "lblMensagem", Qt::AlignCenter);
    escala_.Posiciona(lblMensagem, QRect(10, 48, 844, 54), 34);

    auto titulos = [this](const char* texto, const char* nome, QRect r) {
        auto* l = rotulo(this, QString::fromUtf8(texto), nome);
        l->setProperty("titulo", true);
        escala_.Posiciona(l, r, 11);
    };
    titulos("CÓDIGO", "Label1", QRect(10, 110, 270, 18));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    // What a scanner sends whole: GTIN-8, 12, 13 and 14, a typed price before a barcode.
    Edit1->setMaxLength(32);
    Edit1->setToolTip("Insira o código do iten a ser vendido ou tecle <F4> para importá-lo");
    escala_.Posiciona(Edit1, QRect(10, 128, 270, 42), 24);
    CaixaLetras::Aplica(Edit1, CaixaLetras::Modo::Maiusculas);

    titulos("QUANTIDADE", "Label3", QRect(290, 110, 140, 18));
    // The quantity starts at "1" and cannot be typed into; Espelha replaces its text from Tela on
    // each mirror.
    EditNum15 = new QLineEdit("1", this);
    EditNum15->setObjectName("EditNum15");
    EditNum15->setMaxLength(13);
    EditNum15->setEnabled(false);
    EditNum15->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    escala_.Posiciona(EditNum15, QRect(290, 128, 140, 42), 24);

    titulos("VALOR UNITÁRIO", "Label4", QRect(10, 178, 205, 18));
    lblUnitario = rotulo(this, "0,00", "lblUnitario", Qt::AlignRight | Qt::AlignVCenter);
    escala_.Posiciona(lblUnitario, QRect(10, 196, 205, 42), 26);
    titulos("SUB-TOTAL", "Label5", QRect(225, 178, 205, 18));
    lblSubTotal = rotulo(this, "0,00", "lblSubTotal", Qt::AlignRight | Qt::AlignVCenter);
    escala_.Posiciona(lblSubTotal, QRect(225, 196, 205, 42), 26);

    lblProd = rotulo(this, QString(), "lblProd");
    lblProd->setWordWrap(true);
    escala_.Posiciona(lblProd, QRect(10, 248, 420, 62), 22);

    lblDesconto = rotulo(this, "DESCONTO: 0,00", "lblDesconto");
    escala_.Posiciona(lblDesconto, QRect(10, 318, 205, 22), 14);
    lblQtItens = rotulo(this, "Total de Itens: ", "lblQtItens", Qt::AlignRight | Qt::AlignVCenter);
    escala_.Posiciona(lblQtItens, QRect(225, 318, 205, 22), 14);

    auto* Label6 = rotulo(this, "TOTAL", "Label6");
    escala_.Posiciona(Label6, QRect(10, 352, 120, 40), 28);
    lblTotal = rotulo(this, "0,00", "lblTotal", Qt::AlignRight | Qt::AlignVCenter);
    escala_.Posiciona(lblTotal, QRect(10, 394, 420, 86), 64);

    DBCtrlGrid1 = new GradeItens(this);
    escala_.Posiciona(DBCtrlGrid1, QRect(440, 110, 414, 370), 14);

    auto* barraBase = new QWidget(this);
    barraBase->setObjectName("barraBase");
    escala_.Posiciona(barraBase, QRect(0, 490, 864, 32));
    auto* Label7 = rotulo(this, "USUÁRIO:", "Label7");
    Label7->setProperty("titulo", true);
    escala_.Posiciona(Label7, QRect(10, 494, 72, 24), 13);
    lblUsuario = rotulo(this, QString(), "lblUsuario");
    // Hidden until Tela says to show it.
    lblUsuario->setVisible(false);
    escala_.Posiciona(lblUsuario, QRect(84, 494, 250, 24), 13);
    lblCaixa = rotulo(this, QString(), "lblCaixa");
    lblCaixa->setVisible(false);
    escala_.Posiciona(lblCaixa, QRect(340, 494, 160, 24), 13);
    auto* Label52 = rotulo(this, "Atualizado em:", "Label52", Qt::AlignRight | Qt::AlignVCenter);
    escala_.Posiciona(Label52, QRect(540, 494, 120, 24), 11);
    lblAtualizacao = rotulo(this, QString(), "lblAtualizacao");
    escala_.Posiciona(lblAtualizacao, QRect(666, 494, 190, 24), 11);
    // After an outage, in place of the program's date: the connection's state.
    Label52_ = Label52;
    lblConexao = rotulo(this, QString(), "lblConexao", Qt::AlignRight | Qt::AlignVCenter);
    lblConexao->setVisible(false);
    escala_.Posiciona(lblConexao, QRect(506, 494, 350, 24), 11);
}

void TfrmPdvLumiraP::montaMenu() {
    MenuComandos = new QMenu(this);
    // Each entry's action runs through executa, so a menu command gets the same error handling,
    // mirroring and focus as its key.
    auto comando = [this](const QString& titulo, QKeySequence tecla, std::function<void()> f) {
        QAction* acao = MenuComandos->addAction(titulo);
        // The keys are dispatched by FormKeyDown; the menu only shows them.
        acao->setShortcut(tecla);
        acao->setShortcutContext(Qt::WidgetShortcut);
        connect(acao, &QAction::triggered, this, [this, f] { executa(f); });
    };
    // An empty sequence leaves the entry with no key shown.
    comando("Abrir Cupom", {}, [this] { caixa_.AbrirCupom1Click(); });
    comando("Calculadora", Qt::Key_F1, [this] { Calculadora1Click(); });
    comando("Cancelar Venda Atual", Qt::Key_F2, [this] { caixa_.CancelarCupom1Click(); });
    comando("Informar Cliente", Qt::Key_F3, [this] { InformarCliente1Click(); });
    comando("Consulta de Produtos", Qt::Key_F5, [this] { ConsultadeProdutos1Click(); });
    comando("Desconto Global", Qt::Key_F6, [this] { DescontoGlobal1Click(); });
    comando("Cancelar Último Item", Qt::Key_F7, [this] { caixa_.CancelarltimoItem1Click(); });
    comando("Cancela Item", Qt::Key_F8, [this] { caixa_.CancelaItem1Click(); });
    comando("Encerrar Venda", Qt::Key_F9, [this] { EncerrarVenda1Click(); });
    comando("Reimprime Cupom", Qt::Key_F10, [this] { ReimprimeCupom1Click(); });
    comando("Peso da Balança", Qt::Key_F4, [this] { caixa_.MostraPesoDaBalanca(); });
    comando("Importar DAV", Qt::Key_F12, [] {});
    MenuComandos->addSeparator();
    comando("RELATÓRIO DE VENDAS", QKeySequence(Qt::CTRL | Qt::Key_R),
            [this] { RelatriodeVendas1Click(); });
    comando("SANGRIA", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { gaveta_.Sangria(); });
    comando("SUPRIMENTO", QKeySequence(Qt::CTRL | Qt::Key_U), [this] { gaveta_.Suprimento(); });
    comando("FECHAMENTO DE CAIXA", QKeySequence(Qt::CTRL | Qt::Key_F),
            [this] { gaveta_.Fechamento(); });
    comando("CONFIGURAÇÃO DA IMPRESSORA", {}, [this] { CONFIGURAODAIMPRESSORA1Click(); });
    comando("ATUALIZAR CÓPIA PARA CONTINGÊNCIA", {}, [this] { contingencia_.AtualizaCopia(); });
    comando("VENDAS EM CONTINGÊNCIA", {}, [this] { contingencia_.MostraPendentes(); });
}

void TfrmPdvLumiraP::contextMenuEvent(QContextMenuEvent* evento) {
    // A right click anywhere the window receives the event opens the command menu at the pointer.
    MenuComandos->popup(evento->globalPos());
}

void TfrmPdvLumiraP::PreencheListasImpressora(const QStringList& modelos,
                                              const QStringList& paginas,
                                              const QStringList& portas) {
    modelos_ = modelos;
    paginasCodigo_ = paginas;
    portas_ = portas;
}

// The connection may outlive the window (a register's window made again on it): it keeps no word
// for a window that is gone.
TfrmPdvLumiraP::~TfrmPdvLumiraP() {
    caixa_.conexao().AoReconectar = nullptr;
}

bool TfrmPdvLumiraP::IniciaContingencia(const QString& retrato, const QString& diario,
                                        int horasCopiaAntiga, const QString& verificador) {
    return contingencia_.Inicia(retrato, diario, horasCopiaAntiga, verificador);
}

void TfrmPdvLumiraP::DespedeDoCliente() {
    cliente_.Despede();
}

void TfrmPdvLumiraP::Espelha() {
    const TelaVenda& t = caixa_.Tela;
    // The customer side is told on each mirror whether the drawer is closed.
    cliente_.Acompanha(gaveta_.MotivoFechado().has_value());
    // The log is tagged with the register's code and, only while a receipt is open, with the
    // current order number.
    RegistroLog::DefineCaixa(caixa_.Sessao.CodCaixa);
    RegistroLog::DefineVenda(caixa_.Estado.CupomAberto ? caixa_.Estado.NumPedAtual : QString());
    // setText would move the cursor and drop a selection even for the same text, so Edit1 is
    // written only when Tela's text differs.
    if (Edit1->text() != t.Edit1) {
        Edit1->setText(t.Edit1);
    }
    EditNum15->setText(t.EditNum15);
    lblProd->setText(t.lblProd);
    lblUnitario->setText(t.lblUnitario);
    lblSubTotal->setText(t.lblSubTotal);
    lblTotal->setText(t.lblTotal);
    lblDesconto->setText(t.lblDesconto);
    lblQtItens->setText(t.lblQtItens);
    // The last sale's number stays with the register (a reprint reads it); a free register
    // shows none.
    lblCOO->setText(caixa_.Estado.CupomAberto ? t.lblCOO : QString());
    lblMensagem->setText(t.lblMensagem);
    // Selling through an outage is never mistaken for selling online.
    lblMensagem->setStyleSheet(caixa_.EmContingencia()
                                   ? QStringLiteral("background-color: #c00000; color: white;")
                                   : QString());
    lblUsuario->setText(t.lblUsuario);
    lblUsuario->setVisible(t.lblUsuarioVisivel);
    lblCaixa->setText(t.lblCaixa);
    lblCaixa->setVisible(t.lblCaixaVisivel);
    lblAtualizacao->setText(t.lblAtualizacao);
    mostraConexao();
    // The date pair shows only when there is no connection text; otherwise lblConexao takes their
    // place.
    Label52_->setVisible(t.lblConexao.isEmpty());
    lblAtualizacao->setVisible(t.lblConexao.isEmpty());
    Image1->setEnabled(t.Image1Habilitada);
    // The grid shows the items while the list is open or still holds items, and an empty list
    // otherwise.
    if (caixa_.Itens.Aberta() || !caixa_.Itens.Itens().empty()) {
        DBCtrlGrid1->Mostra(caixa_.Itens.Itens());
    } else {
        DBCtrlGrid1->Mostra({});
    }
}

void TfrmPdvLumiraP::executa(const std::function<void()>& comando) {
    // Commands read the code from Tela, and the Espelha below writes Tela's text back into Edit1.
    // Without this copy, the typed code would be replaced by an older one.
    caixa_.Tela.Edit1 = Edit1->text();
    bool falhou = true;
    try {
        comando();
        falhou = false;
    } catch (const ErroBanco& e) {
        // A lost connection is handed to caixa_ and the screen is mirrored before the message, so
        // the outage shows while the box is open. Other database errors only show their message.
        if (e.SemConexao()) {
            caixa_.SemConexao(e);
            Espelha();
        }
        dialogos_.Mensagem("PDV LUMIRA", e.Mensagem(), Icone::Erro);
    } catch (const std::exception& e) {
        dialogos_.Mensagem("PDV LUMIRA", QString::fromStdString(e.what()), Icone::Erro);
    }
    // Called after every command, whether it failed or not.
    contingencia_.ComandoTerminado();
    Espelha();
    // The flag is read and reset to true in one step. A command that sets it false keeps the focus
    // where it left it this one time, and the next command moves it back to Edit1.
    if (std::exchange(caixa_.Tela.FocoNoCodigo, true)) {
        Edit1->setFocus();
    }
    // A code a failed command left, or kept for another try: Enter tries it again, the next scan
    // replaces it.
    const bool outraTentativa = std::exchange(caixa_.Tela.SelecionaCodigo, false);
    // With the code selected, the next scan or typed key replaces it.
    if (falhou || outraTentativa) {
        Edit1->selectAll();
    }
}

bool TfrmPdvLumiraP::FormKeyDown(QKeyEvent* tecla) {
    // The user label is refreshed from the session on every key.
    caixa_.Tela.lblUsuario = caixa_.Sessao.NomeLogin;
    lblUsuario->setText(caixa_.Tela.lblUsuario);
    switch (tecla->key()) {
        case Qt::Key_Escape:
            // close() still goes through closeEvent, which may refuse.
            if (dialogos_.Pergunta("Atenção", "Deseja fechar o sistema?", Icone::Pergunta)) {
                close();
            }
            return true;
        case Qt::Key_F1:
            executa([this] { Calculadora1Click(); });
            return true;
        case Qt::Key_F2:
            executa([this] { caixa_.CancelarCupom1Click(); });
            return true;
        case Qt::Key_F5:
            executa([this] { ConsultadeProdutos1Click(); });
            return true;
        case Qt::Key_F7:
            executa([this] { caixa_.CancelarltimoItem1Click(); });
            return true;
        case Qt::Key_F8:
            executa([this] { caixa_.CancelaItem1Click(); });
            return true;
        case Qt::Key_F6:
            executa([this] { DescontoGlobal1Click(); });
            return true;
        case Qt::Key_F9:
            executa([this] { EncerrarVenda1Click(); });
            return true;
        case Qt::Key_F3:
            executa([this] { InformarCliente1Click(); });
            return true;
        case Qt::Key_F4:
            executa([this] { caixa_.MostraPesoDaBalanca(); });
            return true;
        case Qt::Key_F12:
            return true;  // a command of a later step
        case Qt::Key_F11:
        case Qt::Key_Menu:
            // The command menu from the keyboard, under the code field.
            MenuComandos->popup(Edit1->mapToGlobal(QPoint(0, Edit1->height())));
            return true;
        case Qt::Key_F10:
            executa([this] { ReimprimeCupom1Click(); });
            return true;
        // Without Control, R, S, U and F fall through to false and are typed into the code field.
        case Qt::Key_R:
            if (tecla->modifiers() & Qt::ControlModifier) {
                executa([this] { RelatriodeVendas1Click(); });
                return true;
            }
            break;
        case Qt::Key_S:
        case Qt::Key_U:
        case Qt::Key_F:
            if (tecla->modifiers() & Qt::ControlModifier) {
                // The key is copied into the lambda so the command knows which of the three it
                // serves.
                const int k = tecla->key();
                executa([this, k] {
                    k == Qt::Key_S   ? gaveta_.Sangria()
                    : k == Qt::Key_U ? gaveta_.Suprimento()
                                     : gaveta_.Fechamento();
                });
                return true;
            }
            break;
        default:
            break;
    }
    // Unhandled keys return false and reach the focused control.
    return false;
}

bool TfrmPdvLumiraP::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == Edit1 && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Matched by the typed character, so any key that produces "*" counts. The asterisk is
        // swallowed and never enters the field.
        if (tecla->text() == "*") {  // Edit1KeyPress
            executa([this] { caixa_.Edit1Asterisco(); });
            return true;
        }
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            // Enter looks up the typed code and is swallowed, so Edit1 itself never receives it.
            executa([this] { caixa_.AchaProd(); });
            return true;
        }
    }
    return QWidget::eventFilter(alvo, evento);
}

void TfrmPdvLumiraP::AbrirCupom1Click() {
    executa([this] { caixa_.AbrirCupom1Click(); });
}

void TfrmPdvLumiraP::EncerrarVenda1Click() {
    // The customer side is told first that the sale is ending; then a FechamentoVenda made for
    // this call runs the closing.
    cliente_.Encerrando();
    FechamentoVenda(caixa_).EncerrarVenda1Click();
}

// The payment window on its own: its finishing writes the payment and leaves the sale open.
// Without an open sale there is nothing to pay.
void TfrmPdvLumiraP::DescontoGlobal1Click() {
    // Without an open receipt, only a message is shown and the payment window never opens.
    if (!caixa_.Estado.CupomAberto) {
        dialogos_.Mensagem("Informação do Sistema",
                           "É Necessário Iniciar uma Venda para Cancelar o Cupom",
                           Icone::Informacao);
        return;
    }
    caixa_.MostraDescEspecial();
}

void TfrmPdvLumiraP::InformarCliente1Click() {
    TfrmClientes clientes(caixa_, nullptr, this);
    clientes.exec();
}

void TfrmPdvLumiraP::CONFIGURAODAIMPRESSORA1Click() {
    QStringList filas;
    // The list AcharPortasRAW fills is handed to the configuration window along with Panel3.
    TPosDevice::AcharPortasRAW(filas);
    TfrmConfiguracao configuracao(caixa_.conexao(), dialogos_, Panel3, filas, this);
    configuracao.exec();
}

void TfrmPdvLumiraP::LerINI() {
    try {
        // A failure reading the settings is shown as a message, and the program goes on.
        Panel3.LerINI();
    } catch (const std::exception& e) {
        dialogos_.Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
    }
}

void TfrmPdvLumiraP::Calculadora1Click() {
    TfrmCalculadora calculadora(this);
    calculadora.exec();
}

void TfrmPdvLumiraP::ConsultadeProdutos1Click() {
    // Tela receives the typed code, so the product search can start from it.
    caixa_.Tela.Edit1 = Edit1->text();
    caixa_.MostraConsultaProdutos();
}

void TfrmPdvLumiraP::ReimprimeCupom1Click() {
    // When caixa_ refuses a reprint, no window opens.
    if (!caixa_.PodeReimprimir()) {
        return;
    }
    TfrmReimpressao reimpressao(caixa_, impressao_, this);
    // The reprint window can also reprint the drawer's closing and movements, which gaveta_
    // handles.
    reimpressao.ReimprimeFechamento = [this] { gaveta_.ReimprimeFechamento(); };
    reimpressao.ReimprimeMovimentos = [this] { gaveta_.ReimprimeMovimentos(); };
    reimpressao.exec();
}

void TfrmPdvLumiraP::RelatriodeVendas1Click() {
    if (!Panel3.Ativou()) {
        Panel3.bAtivarClick();  // a failure is shown and the report does not open
    }
    TfrmRelVendas relatorio(caixa_, PosPrinter1, Panel3.Controles.Colunas, this);
    relatorio.exec();
}

void TfrmPdvLumiraP::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (!ativada_) {  // FormActivate: once, not again when a modal window closes
        ativada_ = true;
        caixa_.FormActivate();
        Espelha();
        Edit1->setFocus();
    }
}

// The connection's state keeps its start whole (the count of sales waiting comes first): a text
// longer than the line is cut at its end, and shown whole as the label's tip.
void TfrmPdvLumiraP::mostraConexao() {
    const QString& texto = caixa_.Tela.lblConexao;
    // A text wider than the label is cut and ends in an ellipsis; for example, a 500-pixel text in
    // a 350-pixel label shows only its start. The tooltip keeps the whole text, and an empty text
    // hides the label.
    lblConexao->setText(
        lblConexao->fontMetrics().elidedText(texto, Qt::ElideRight, lblConexao->width()));
    lblConexao->setToolTip(texto);
    lblConexao->setVisible(!texto.isEmpty());
}

void TfrmPdvLumiraP::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    escala_.Aplica(size());
    // escala_ places the widgets for the new size first, then the connection text is cut again to
    // the label's new width.
    mostraConexao();
}

void TfrmPdvLumiraP::closeEvent(QCloseEvent* evento) {
    // An open receipt blocks closing outright.
    if (caixa_.Estado.CupomAberto) {
        dialogos_.Mensagem("Aviso do Sistema", "Impossível Fechar - Existe um Cupom Aberto!",
                           Icone::Informacao);
        evento->ignore();
        return;
    }
    const int pendentes = caixa_.Pendentes();
    // Any count of unsent contingency sales above zero asks the operator, and declining keeps the
    // window open.
    if (pendentes > 0 &&
        !dialogos_.Pergunta("Aviso do Sistema",
                            QStringLiteral("%1 venda(s) feitas em contingência ainda não foram "
                                           "enviadas ao servidor de dados. Elas serão enviadas "
                                           "quando o caixa for aberto de novo. Sair assim mesmo?")
                                .arg(pendentes),
                            Icone::Pergunta)) {
        evento->ignore();
        return;
    }
    // An accepted close leaves "OFF-LINE" both in Tela and on the message line.
    caixa_.Tela.lblMensagem = "OFF-LINE";
    lblMensagem->setText(caixa_.Tela.lblMensagem);
    evento->accept();
}
