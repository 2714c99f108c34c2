// The printer component's sending: a job's lines made into bytes and written through the port.
#include "posprinter/pos_printer.h"

#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/pagina_codigo.h"

// --- buffer ------------------------------------------------------------------------------------

void TPosBuffer::Add(const QString& linha) {
    linhas_ << linha;
    impressora_.EsvaziarBufferCheio();
}

void TPosBuffer::Insert(int indice, const QString& linha) {
    // Out-of-range indexes are clamped: -3 inserts at the front, and 99 on a 5-line buffer
    // appends.
    linhas_.insert(std::clamp(indice, 0, Count()), linha);
    impressora_.EsvaziarBufferCheio();
}

void TPosBuffer::Clear() {
    linhas_.clear();
    impressora_.EsvaziarBufferCheio();
}

// --- print job ---------------------------------------------------------------------------------

void TPosPrinter::Imprimir(const QString& AString, bool PulaLinha, bool DecodificarTags,
                           bool CodificarPagina, int Copias) {
    // Joins the buffered lines with the model's line break and appends AString. It then converts
    // the code page and the line endings, expands the tags and sends the result Copias times.
    QByteArray texto;
    try {
        // Without ControlePorta the caller must activate first; with it, printing activates on
        // demand.
        if (!ControlePorta && !ativo_) {
            throw EPosPrinterException("Não está Ativo");
        }
        if (!ativo_) {
            Ativar();
        }
        if (VerificarImpressora) {
            const TPosPrinterStatus status = LerStatusImpressora(1);
            const std::pair<TPosTipoStatus, const char*> problemas[] = {
                {TPosTipoStatus::stTampaAberta, "com Tampa Aberta"},
                {TPosTipoStatus::stSemPapel, "Sem Papel"},
                {TPosTipoStatus::stOffLine, "Desligada"},
                {TPosTipoStatus::stErro, "em Erro"}};
            for (const auto& [flag, mensagem] : problemas) {
                if (status.Contem(flag)) {
                    throw EPosPrinterException(QString("Impressora ") + mensagem);
                }
            }
        }
        const QByteArray quebra = modeloAtual().Cmd.PuloDeLinha;
        for (int i = 0; i < Buffer.Count(); ++i) {
            if (i > 0) {
                texto += quebra;
            }
            texto += ParaAnsi(Buffer.Linhas().at(i));
        }
    } catch (...) {
        Buffer.Clear();  // a failed job's lines are gone
        throw;
    }
    // The lines are cleared before sending, so lines whose send fails are not kept for another
    // try.
    Buffer.Clear();
    texto += ParaAnsi(AString);

    GravarLog("Imprimir, Copias:" + QByteArray::number(Copias) +
                  ", DecodificarTags:" + (DecodificarTags ? "SIM" : "NAO") +
                  ", TraduzirTags:" + (TraduzirTags() ? "SIM" : "NAO"),
              false, true);
    GravarLog(texto, true, true);

    if (CodificarPagina) {
        texto = ConverterPaginaCodigo(texto, PaginaDeCodigo);
    }
    const QByteArray pulo = modeloAtual().Cmd.PuloDeLinha;
    const bool temCR = texto.contains('\r');  // most jobs have none: no scan to replace them
    // Line endings become the model's break: "\r\n" first so it is not doubled, then a lone "\r",
    // then "\n". Example with pulo "\n": "a\r\nb\rc" becomes "a\nb\nc".
    if (temCR && pulo != "\r\n") {
        texto.replace("\r\n", pulo);
    }
    if (temCR && pulo != "\r") {
        texto.replace("\r", pulo);
    }
    if (pulo != "\n") {
        texto.replace("\n", pulo);
    }
    if (PulaLinha) {
        texto += pulo;
    }
    // Tags are expanded after the code-page conversion, so the command bytes they insert are not
    // converted.
    if (DecodificarTags) {
        texto = DecodificarConteudo(texto);
    }
    // Copias of 0 or less sends nothing, though the buffer has already been cleared.
    for (int i = 0; i < Copias; ++i) {
        EnviarStringDevice(texto);
    }
}

void TPosPrinter::ImprimirLinha(const QString& AString) {
    Imprimir(AString, true, true, true, 1);
}

void TPosPrinter::ImprimirCmd(const QByteArray& comando) {
    // Pending lines are printed first so that the command follows them in order.
    if (Buffer.Count() > 0) {
        Imprimir();
    }
    if (!comando.isEmpty()) {
        EnviarStringDevice(comando);
    }
}

QByteArray TPosPrinter::DecodificarConteudo(QByteArray texto) {
    modeloAtual().AntesDecodificar(texto);
    QByteArray resultado = TagProcessor.DecodificarTagsFormatacao(texto);
    modeloAtual().DepoisDecodificar(resultado);
    return resultado;
}

void TPosPrinter::EsvaziarBufferCheio() {
    // Example: with LinhasBuffer 3, adding a fourth line prints the buffer; a value of 0 turns the
    // automatic flush off.
    if (LinhasBuffer > 0 && Buffer.Count() > LinhasBuffer) {
        GravarLog("Esvaziando Buffer: " + QByteArray::number(Buffer.Count()) + " linhas");
        Imprimir();
    }
}

void TPosPrinter::EnviarStringDevice(QByteArray bytes) {
    if (bytes.isEmpty()) {
        return;
    }
    // The guard closes the port on every exit, including throws. A failure while closing is
    // dropped so that it cannot replace the original error.
    struct Fecha {
        TPosPrinter& p;
        ~Fecha() {
            try {
                p.FecharPortaAposEnvio();
            } catch (...) {
            }
        }
    } fecha{*this};
    AbrirPortaSeFechada();
    // The first send after activation or a reset carries the init command, unless the bytes
    // already contain it. Bytes that are exactly the reset command Zera go out alone and leave
    // Inicializada false, so the next send initializes.
    if (!Inicializada) {
        const QByteArray inicio = modeloAtual().ComandoInicializa();
        if (inicio.isEmpty() || bytes.contains(inicio)) {
            Inicializada = true;
        } else if (bytes != modeloAtual().Cmd.Zera) {
            GravarLog("EnviarStringDevice - Inicializando: " + inicio, true, true);
            bytes.prepend(inicio);
            Inicializada = true;
        }
    }
    bool tratado = false;
    if (OnEnviarStringDevice) {
        OnEnviarStringDevice(bytes, tratado);
    }
    // A handler that sets tratado takes over the bytes, and nothing reaches the port.
    if (tratado) {
        GravarLog("OnEnviarStringDevice(" + bytes + ")", true, true);
    } else {
        GravarLog("EnviarStringDevice(" + bytes + ")", true, true);
        Device.EnviaString(bytes);
    }
}

// --- commands ----------------------------------------------------------------------------------

void TPosPrinter::Zerar() {
    GravarLog("Zerar");
    ImprimirCmd(modeloAtual().Cmd.Zera);
    Inicializada = false;
    // Of the font flags, only ftNormal survives.
    TPosFonte sobra;
    if (FonteStatus.Contem(TPosTipoFonte::ftNormal)) {
        sobra.Inclui(TPosTipoFonte::ftNormal);
    }
    FonteStatus = sobra;
    Inicializar();
}

void TPosPrinter::Inicializar() {
    GravarLog("Inicializar");
    ImprimirCmd(modeloAtual().ComandoInicializa());
    Inicializada = true;
}

void TPosPrinter::Reset() {
    GravarLog("Reset");
    ImprimirCmd(modeloAtual().Cmd.Zera);
    Inicializada = false;
    // Reset keeps only the normal and font-B flags and, unlike Zerar, does not send the init
    // command.
    FonteStatus.Intersecao({TPosTipoFonte::ftNormal, TPosTipoFonte::ftFonteB});
}

void TPosPrinter::PularLinhas(int linhas) {
    GravarLog("PularLinhas(" + QByteArray::number(linhas) + ")");
    // A count of 0 means LinhasEntreCupons: PularLinhas() with LinhasEntreCupons 4 feeds 4 lines.
    ImprimirCmd(modeloAtual().ComandoPuloLinhas(linhas == 0 ? LinhasEntreCupons : linhas));
}

void TPosPrinter::CortarPapel(bool parcial) {
    GravarLog(QByteArray("CortarPapel(") + (parcial ? "Parcial" : "Total") + ")");
    ImprimirCmd(parcial ? modeloAtual().Cmd.CorteParcial : modeloAtual().Cmd.CorteTotal);
    Aguardar(500);
}

void TPosPrinter::AbrirGaveta(int gaveta) {
    GravarLog("AbrirGaveta");
    ImprimirCmd(modeloAtual().ComandoGaveta(gaveta));
    Aguardar(500);
}
