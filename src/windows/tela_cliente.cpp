/*
 * Drives the customer-facing window: five pages (idle, items, payment, PIX, thanks) built once in
 * the constructor and switched by Mostra for each sale moment. posiciona finds the configured
 * screen, covers its whole geometry and scales every font to that screen's height. A screen being
 * added retries that search; removing the current screen hides the window. One timer rotates the
 * idle page's pictures and another returns to the idle page after the thanks. An idle moment that
 * arrives during the thanks is kept in livre_ and shown when that second timer fires.
 */
#include "tela_cliente.h"

#include "pix.h"
#include "valores/formato_numero.h"

#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString reais(Dinheiro valor) {
    return FormatFloat("##,##0.00", valor.ParaDouble());
}

// Labels are created with Paginas as parent; adding them to a page's layout reparents them to that
// page. The colour is set through a stylesheet, so it survives the later font changes.
QLabel* rotulo(QWidget* pai, const QString& nome, const QString& cor = QStringLiteral("white")) {
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setStyleSheet("color: " + cor + ";");
    return l;
}

// Pagina values are the stack indices, so they must follow the order in which the constructor
// creates the pages. Coluna follows the grid's header labels.
enum Pagina { kLivre, kVenda, kPagamento, kPix, kObrigado };
enum Coluna { kQuantidade, kDescricao, kUnitario, kValor };

// A picture never asks for more room than the page gives it (it is drawn to fit instead).
void semTamanhoMinimo(QLabel* l) {
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    l->setMinimumSize(1, 1);
}

}  // namespace

// A name that parses as an integer is a 1-based position: with two screens, "2" gives the second
// and "0" or "3" give null. Any other text is trimmed and compared with each screen's name; no
// match gives null.
QScreen* TfrmTelaCliente::ProcuraTela(const QString& nome) {
    const QList<QScreen*> telas = QGuiApplication::screens();
    bool numero = false;
    const int n = nome.trimmed().toInt(&numero);
    if (numero) {
        return n >= 1 && n <= telas.size() ? telas.at(n - 1) : nullptr;
    }
    for (QScreen* t : telas) {
        if (t->name() == nome.trimmed()) {
            return t;
        }
    }
    return nullptr;
}

TfrmTelaCliente::TfrmTelaCliente(const QString& tela, const QString& imagens)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      nomeTela_(tela) {
    setObjectName("TfrmTelaCliente");
    setWindowTitle("PDV LUMIRA - CLIENTE");
    // Together with the window flags and NoFocus, showing or re-showing this window does not
    // activate it, so typing stays in the sale window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);  // the sale window's closing ends the program
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet("TfrmTelaCliente { background: #10263f; }");
    Paginas = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Paginas);

    // Each call appends one page to the stack, so the order of calls below fixes the page indices.
    auto pagina = [this] {
        auto* p = new QWidget(Paginas);
        Paginas->addWidget(p);
        return new QVBoxLayout(p);
    };
    QVBoxLayout* livre = pagina();
    lblLoja = rotulo(Paginas, "lblLoja");
    lblSituacao = rotulo(Paginas, "lblSituacao", "#ffd75e");
    lblImagem = rotulo(Paginas, "lblImagem");
    semTamanhoMinimo(lblImagem);
    livre->addWidget(lblLoja);
    livre->addWidget(lblImagem, 1);
    livre->addWidget(lblSituacao);

    QVBoxLayout* venda = pagina();
    grdItens = new QTableWidget(0, 4, Paginas);
    grdItens->setObjectName("grdItens");
    grdItens->setHorizontalHeaderLabels({"QTDE", "DESCRIÇÃO", "UNIT.", "VALOR"});
    // Every column fits its contents except the description, which takes the remaining width.
    grdItens->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdItens->horizontalHeader()->setSectionResizeMode(kDescricao, QHeaderView::Stretch);
    grdItens->verticalHeader()->hide();
    grdItens->setShowGrid(false);
    grdItens->setFocusPolicy(Qt::NoFocus);
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItens->setSelectionMode(QAbstractItemView::SingleSelection);
    // No scroll bars: rows that do not fit are hidden by mostraUltimosItens instead.
    grdItens->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdItens->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Any resize of the visible area recomputes which rows fit.
    grdItens->viewport()->installEventFilter(this);
    grdItens->setStyleSheet(
        "QTableWidget { background: #10263f; color: white; border: none; }"
        "QTableWidget::item:selected { background: #ffd75e; color: black; }"
        "QHeaderView::section { background: #10263f; color: #9fb7d0; border: none; }");
    lblTotal = rotulo(Paginas, "lblTotal", "#ffd75e");
    venda->addWidget(grdItens, 1);
    venda->addWidget(lblTotal);

    QVBoxLayout* pagamento = pagina();
    lblPagamento = rotulo(Paginas, "lblPagamento");
    lblTrocoPagamento = rotulo(Paginas, "lblTrocoPagamento", "#ffd75e");
    pagamento->addWidget(lblPagamento, 1);
    pagamento->addWidget(lblTrocoPagamento);

    QVBoxLayout* pix = pagina();
    lblQrCode = rotulo(Paginas, "lblQrCode");
    lblPixValor = rotulo(Paginas, "lblPixValor", "#ffd75e");
    lblPixRecebedor = rotulo(Paginas, "lblPixRecebedor");
    semTamanhoMinimo(lblQrCode);
    pix->addWidget(lblQrCode, 1);
    pix->addWidget(lblPixValor);
    pix->addWidget(lblPixRecebedor);

    QVBoxLayout* obrigado = pagina();
    lblObrigado = rotulo(Paginas, "lblObrigado", "#ffd75e");
    lblObrigadoTotal = rotulo(Paginas, "lblObrigadoTotal");
    lblObrigadoTroco = rotulo(Paginas, "lblObrigadoTroco", "#ffd75e");
    obrigado->addWidget(lblObrigado, 1);
    obrigado->addWidget(lblObrigadoTotal);
    obrigado->addWidget(lblObrigadoTroco);

    // Every file in the folder is listed, sorted by name and not filtered by type. Unreadable
    // files are dropped when first read. Rotation runs only when a folder is given, every 6
    // seconds.
    if (!imagens.isEmpty()) {
        const QDir pasta(imagens);
        for (const QString& nome : pasta.entryList(QDir::Files, QDir::Name)) {
            imagens_ << pasta.filePath(nome);
        }
        connect(&rodizio_, &QTimer::timeout, this, [this] { proximaImagem(); });
        rodizio_.start(6000);
        proximaImagem();
    }
    fimObrigado_.setSingleShot(true);
    // When the thanks time runs out, the last idle or closed moment received is shown.
    connect(&fimObrigado_, &QTimer::timeout, this, [this] { mostraLivre(livre_); });
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this] { posiciona(); });
    // The window hides only if the removed screen is its own, and tela_ is cleared so the next
    // screenAdded can place it again.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* s) {
        if (s == tela_) {
            tela_ = nullptr;
            hide();  // the register goes on; the window comes back with its screen
        }
    });
    Paginas->setCurrentIndex(kLivre);
    lblSituacao->setText("CAIXA LIVRE");
    posiciona();
}

void TfrmTelaCliente::posiciona() {
    // While a screen is held, a further screenAdded changes nothing.
    if (tela_) {
        return;
    }
    tela_ = ProcuraTela(nomeTela_);
    if (!tela_) {
        hide();
        return;
    }
    setScreen(tela_);
    setGeometry(tela_->geometry());
    ajustaFontes();
    show();
}

void TfrmTelaCliente::ajustaFontes() {
    const int altura = tela_ ? tela_->geometry().height() : 480;
    const int largura = tela_ ? tela_->geometry().width() : 800;
    // Sizes are in pixels and never below 12. On a 1080-pixel screen the total gets 154 px, the
    // thanks 180, the shop name 108, the status 120, list rows and text 60, and the header 41. On
    // 480 pixels the total gets 68 and rows 26.
    auto fonte = [](QWidget* w, int pixels, bool negrito) {
        QFont f = w->font();
        f.setPixelSize(std::max(12, pixels));
        f.setBold(negrito);
        w->setFont(f);
    };
    // The total at least an eighth of the screen's height, readable at 1.5 m.
    fonte(lblTotal, altura / 7, true);
    fonte(lblTrocoPagamento, altura / 7, true);
    fonte(lblObrigadoTroco, altura / 8, true);
    fonte(lblObrigado, altura / 6, true);
    fonte(lblLoja, altura / 10, true);
    fonte(lblSituacao, altura / 9, true);
    for (QWidget* w : {static_cast<QWidget*>(grdItens), static_cast<QWidget*>(lblPagamento),
                       static_cast<QWidget*>(lblPixValor), static_cast<QWidget*>(lblPixRecebedor),
                       static_cast<QWidget*>(lblObrigadoTotal)}) {
        fonte(w, altura / 18, false);
    }
    fonte(grdItens->horizontalHeader(), altura / 26, false);
    // Row height adds a sixtieth of the screen height to the row font: 60 + 18 = 78 px on a
    // 1080-pixel screen.
    grdItens->verticalHeader()->setDefaultSectionSize(altura / 18 + altura / 60);
    for (auto* l :
         {lblTotal, lblTrocoPagamento, lblObrigado, lblObrigadoTroco, lblLoja, lblSituacao}) {
        l->setMaximumWidth(largura);
    }
}

// The QR code's side on this screen: large, and still leaving room for its amount and receiver.
int TfrmTelaCliente::ladoDoQrCode() const {
    // On 1920 x 1080 the side is min(594, 960) = 594 px; on the 800 x 480 fallback it is min(264,
    // 400) = 264 px.
    const QSize tela = tela_ ? tela_->geometry().size() : QSize(800, 480);
    return std::min(tela.height() * 11 / 20, tela.width() / 2);
}

void TfrmTelaCliente::proximaImagem() {
    while (!imagens_.isEmpty()) {
        // Starting at -1, the first call shows index 0. After an unreadable file is removed, the
        // index is decremented, so the next +1 lands on the file that moved into its place. With 3
        // files and index 1 unreadable, the former third is shown next. If every file is
        // unreadable the list empties and the picture is cleared.
        imagemAtual_ = (imagemAtual_ + 1) % imagens_.size();
        QImageReader leitor(imagens_.at(imagemAtual_));
        const QImage imagem = leitor.read();
        if (imagem.isNull()) {
            qWarning("Imagem da tela do cliente ilegível: %s (%s)",
                     qUtf8Printable(imagens_.at(imagemAtual_)),
                     qUtf8Printable(leitor.errorString()));
            imagens_.removeAt(imagemAtual_--);  // skipped from now on
            continue;
        }
        // Pictures are scaled to 60% of the screen, keeping their proportions: at most 1152 x 648
        // on 1920 x 1080.
        const QSize lado = tela_ ? tela_->geometry().size() * 0.6 : QSize(480, 320);
        lblImagem->setPixmap(
            QPixmap::fromImage(imagem.scaled(lado, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        return;
    }
    lblImagem->clear();
}

bool TfrmTelaCliente::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == grdItens->viewport() && evento->type() == QEvent::Resize) {
        mostraUltimosItens();
    }
    return QWidget::eventFilter(alvo, evento);
}

// Scrolled to its end, a list lines its last row up with its bottom and cuts the top one under
// the header: instead the rows that do not fit are hidden, and the list is never scrolled.
void TfrmTelaCliente::mostraUltimosItens() {
    // Rows fit according to the last row's height, never below 1, which avoids dividing by zero.
    // With a 400-pixel viewport and 78-pixel rows, 5 fit; with 8 items, rows 0–2 are hidden. At
    // least one row, the newest, always stays visible.
    const int linhas = grdItens->rowCount();
    const int altura = std::max(1, linhas > 0 ? grdItens->rowHeight(linhas - 1)
                                              : grdItens->verticalHeader()->defaultSectionSize());
    const int cabem = std::max(1, grdItens->viewport()->height() / altura);
    for (int i = 0; i < linhas; ++i) {
        grdItens->setRowHidden(i, i < linhas - cabem);
    }
    // With the earlier rows hidden, the top of the list is the first visible row.
    grdItens->scrollToTop();
}

void TfrmTelaCliente::mostraLivre(const MomentoDaVenda& m) {
    lblLoja->setText(m.loja);
    lblSituacao->setText(m.tipo == MomentoDaVenda::Tipo::Fechado ? "CAIXA FECHADO" : "CAIXA LIVRE");
    Paginas->setCurrentIndex(kLivre);
    // The next item clears the previous sale's rows.
    vendaNova_ = true;
}

void TfrmTelaCliente::Mostra(const MomentoDaVenda& m) {
    using T = MomentoDaVenda::Tipo;
    // A new sale's moment ends the thanks at once; the free register waits for them to end.
    if (m.tipo != T::Obrigado && m.tipo != T::Livre && m.tipo != T::Fechado) {
        fimObrigado_.stop();
    }
    switch (m.tipo) {
        case T::Livre:
        case T::Fechado:
            livre_ = m;
            // The idle moment is shown at once unless the thanks page is up with its timer still
            // running. In that case it only waits in livre_.
            if (Paginas->currentIndex() != kObrigado || !fimObrigado_.isActive()) {
                mostraLivre(m);
            }
            break;
        case T::Item: {
            // The first item after idle or thanks clears the list, so a sale's rows never mix with
            // the last sale's.
            if (vendaNova_) {
                grdItens->setRowCount(0);
                vendaNova_ = false;
            }
            const int linha = grdItens->rowCount();
            grdItens->insertRow(linha);
            const QString celulas[] = {m.quantidade, m.descricao, reais(m.preco), reais(m.valor)};
            for (int c = kQuantidade; c <= kValor; ++c) {
                auto* celula = new QTableWidgetItem(celulas[c]);
                celula->setTextAlignment((c == kDescricao ? Qt::AlignLeft : Qt::AlignRight) |
                                         Qt::AlignVCenter);
                grdItens->setItem(linha, c, celula);
            }
            // Selection highlights the newest row in the stylesheet's colours.
            grdItens->selectRow(linha);
            mostraUltimosItens();
            lblTotal->setText("TOTAL  " + reais(m.total));
            Paginas->setCurrentIndex(kVenda);
            break;
        }
        case T::Cancelado:
            // Searches from the bottom for the newest row with the same description that is not
            // yet struck out, and strikes out all four of its cells. Earlier rows with that name
            // stay as they are. If no row matches, only the total changes.
            for (int i = grdItens->rowCount() - 1; i >= 0; --i) {
                if (grdItens->item(i, kDescricao)->text() == m.descricao &&
                    !grdItens->item(i, kDescricao)->font().strikeOut()) {
                    for (int c = kQuantidade; c <= kValor; ++c) {
                        QFont f = grdItens->item(i, c)->font();
                        f.setStrikeOut(true);
                        grdItens->item(i, c)->setFont(f);
                    }
                    break;
                }
            }
            lblTotal->setText("TOTAL  " + reais(m.total));
            Paginas->setCurrentIndex(kVenda);
            break;
        case T::Total:
            lblTotal->setText("TOTAL  " + reais(m.total));
            Paginas->setCurrentIndex(kVenda);
            break;
        case T::Pagamento:
            lblPagamento->setText(QStringLiteral("TOTAL  %1\nDESCONTO  %2\nPAGO  %3")
                                      .arg(reais(m.total), reais(m.desconto), reais(m.pago)));
            lblTrocoPagamento->setText("TROCO  " + reais(m.troco));
            Paginas->setCurrentIndex(kPagamento);
            break;
        case T::Pix: {
            // The QR code is drawn at the side computed for the current screen, so it is redrawn
            // at the right size for each PIX moment.
            lblQrCode->setPixmap(QPixmap::fromImage(TfrmPix::DesenhaQrCode(m.pix, ladoDoQrCode())));
            lblPixValor->setText("PIX  " + reais(m.valor));
            lblPixRecebedor->setText(m.recebedor);
            Paginas->setCurrentIndex(kPix);
            break;
        }
        case T::Obrigado:
            lblObrigado->setText("OBRIGADO");
            lblObrigadoTotal->setText("TOTAL  " + reais(m.total));
            lblObrigadoTroco->setText("TROCO  " + reais(m.troco));
            Paginas->setCurrentIndex(kObrigado);
            // The thanks page starts the timer. The next item starts a new list even if it arrives
            // before the timer ends, because Mostra stops the timer for any sale moment.
            vendaNova_ = true;
            fimObrigado_.start(SegundosObrigado * 1000);
            break;
    }
}
