#include "pos_printer.h"

#include "posprinter/comum/pos_imagem.h"
#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/models/modelos.h"
#include "posprinter/pagina_codigo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QThread>
#include <cctype>
#include <map>
#include <optional>

namespace {

constexpr qint64 kTamanhoMaximoLog = 10 * 1024 * 1024;

// A 4096 x 8192 picture of 32 bits per dot, with its headers.
constexpr qint64 kTamanhoMaximoBmp = qint64(kLarguraMaximaImagem) * kAlturaMaximaImagem * 4 + 4096;

const QByteArray kLinha80(80, '-');
const QByteArray kCRLF("\r\n");

std::optional<int> inteiro(const QByteArray& texto) {
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<bool> booleano(const QByteArray& texto) {
    const QByteArray t = MinusculasAscii(texto.trimmed());
    if (t == "true") {
        return true;
    }
    if (t == "false") {
        return false;
    }
    if (auto n = inteiro(t)) {
        return *n != 0;
    }
    return std::nullopt;
}

QByteArray soDigitos(const QByteArray& texto) {
    QByteArray r;
    for (char c : texto) {
        if (c >= '0' && c <= '9') {
            r += c;
        }
    }
    return r;
}

QByteArray filtra(const QByteArray& texto, const std::function<bool(unsigned char)>& aceita) {
    QByteArray r;
    for (char c : texto) {
        if (aceita(static_cast<unsigned char>(c))) {
            r += c;
        }
    }
    return r;
}

// Digits padded on the left with "0" to `tamanho` (longer: the first `tamanho`).
QByteArray completaZeros(const QByteArray& digitos, int tamanho) {
    return digitos.size() >= tamanho ? digitos.left(tamanho) : digitos.rightJustified(tamanho, '0');
}

QByteArray AjustaCodigoBarras(const QByteArray& tag, const QByteArray& codigo) {
    QByteArray r;
    if (tag == "<upca>") {
        r = completaZeros(soDigitos(codigo), 11);
    } else if (tag == "<upce>" || tag == "<code128c>" || tag == "<std>" || tag == "<code11>" ||
               tag == "<msi>") {
        r = soDigitos(codigo);
    } else if (tag == "<ean13>") {
        r = completaZeros(soDigitos(codigo), 12);
    } else if (tag == "<ean8>") {
        r = completaZeros(soDigitos(codigo), 7);
    } else if (tag == "<code39>") {
        r = filtra(codigo, [](unsigned char c) {
            return c == ' ' || c == '$' || c == '%' || c == '*' || c == '+' ||
                   (c >= '-' && c <= '9') || (c >= 'A' && c <= 'Z');
        });
    } else if (tag == "<code93>") {
        r = filtra(codigo, [](unsigned char c) { return c <= 127; });
    } else if (tag == "<inter>") {
        r = soDigitos(codigo);
        if (r.size() % 2) {
            r.prepend('0');
        }
    } else if (tag == "<codabar>") {
        r = filtra(codigo, [](unsigned char c) {
            return c == '$' || c == '+' || (c >= '-' && c <= ':') || (c >= 'A' && c <= 'D') ||
                   (c >= 'a' && c <= 'd');
        });
    } else {
        r = codigo;
    }
    return r.left(255);
}

// The font tags: the font attribute each switches, and whether on or off.
std::optional<std::pair<TPosTipoFonte, bool>> tagDeFonte(const QByteArray& tag) {
    using F = TPosTipoFonte;
    static const std::map<QByteArray, std::pair<F, bool>> fontes{
        {"<e>", {F::ftExpandido, true}},   {"</e>", {F::ftExpandido, false}},
        {"<a>", {F::ftAlturaDupla, true}}, {"</a>", {F::ftAlturaDupla, false}},
        {"<n>", {F::ftNegrito, true}},     {"</n>", {F::ftNegrito, false}},
        {"<s>", {F::ftSublinhado, true}},  {"</s>", {F::ftSublinhado, false}},
        {"<c>", {F::ftCondensado, true}},  {"</c>", {F::ftCondensado, false}},
        {"<i>", {F::ftItalico, true}},     {"</i>", {F::ftItalico, false}},
        {"</fa>", {F::ftFonteB, false}},   {"</fb>", {F::ftFonteB, true}},
        {"<in>", {F::ftInvertido, true}},  {"</in>", {F::ftInvertido, false}},
    };
    const auto it = fontes.find(tag);
    return it == fontes.end() ? std::nullopt : std::optional(it->second);
}

bool ehTagCodBarras(const QByteArray& tag) {
    static const QList<QByteArray> tags{"<ean8>",     "<ean13>",    "<std>",     "<inter>",
                                        "<code11>",   "<code39>",   "<code93>",  "<code128>",
                                        "<upca>",     "<upce>",     "<codabar>", "<msi>",
                                        "<code128a>", "<code128b>", "<code128c>"};
    return tags.contains(tag);
}

bool ehBase64(const QByteArray& t) {
    if (t.isEmpty() || t.size() % 4 != 0) {
        return false;
    }
    qsizetype fim = t.size();
    int iguais = 0;
    while (fim > 0 && t.at(fim - 1) == '=' && iguais < 2) {
        --fim;
        ++iguais;
    }
    for (qsizetype i = 0; i < fim; ++i) {
        const char c = t.at(i);
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/')) {
            return false;
        }
    }
    return true;
}

}  // namespace

// --- buffer ------------------------------------------------------------------------------------

void TPosBuffer::Add(const QString& linha) {
    linhas_ << linha;
    impressora_.EsvaziarBufferCheio();
}

void TPosBuffer::Insert(int indice, const QString& linha) {
    linhas_.insert(std::clamp(indice, 0, Count()), linha);
    impressora_.EsvaziarBufferCheio();
}

void TPosBuffer::Clear() {
    linhas_.clear();
    impressora_.EsvaziarBufferCheio();
}

// --- construction and model --------------------------------------------------------------------

TPosPrinter::TPosPrinter() : Buffer(*this) {
    Aguardar = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    Device.SetTimeOutMilissegundos(300);
    modeloProprio_ = CriaModelo(TPosPrinterModelo::ppTexto, *this);
    modeloAtual_ = modeloProprio_.get();
    registraTags();
    TagProcessor.OnTraduzirTag = [this](const QByteArray& tag, QByteArray& t) {
        ExecutarTagSimples(tag, t);
    };
    TagProcessor.OnTraduzirTagBloco = [this](const QByteArray& tag, const QByteArray& c,
                                             QByteArray& t) { ExecutarTagBloco(tag, c, t); };
    TagProcessor.OnAdicionarBlocoResposta = [this](const QByteArray& bloco) {
        modeloAtual().AdicionarBlocoResposta(bloco);
    };
}

TPosPrinter::~TPosPrinter() {
    try {
        Desativar();
    } catch (...) {
    }
}

void TPosPrinter::SetModelo(TPosPrinterModelo modelo) {
    if (modelo == modelo_) {
        return;
    }
    Desativar();
    GravarLog("SetModelo(" + NomesModelos().at(static_cast<int>(modelo)).toLatin1() + ")");
    if (modelo == TPosPrinterModelo::ppExterno) {
        if (!ModeloExterno) {
            throw EPosPrinterException("Nenhum Modelo Externo atribuído");
        }
        modeloProprio_.reset();
        modeloAtual_ = ModeloExterno;
    } else {
        modeloProprio_ = CriaModelo(modelo, *this);
        modeloAtual_ = modeloProprio_.get();
    }
    modelo_ = modelo;
}

int TPosPrinter::ColunasFonteCondensada() const {
    return static_cast<int>(ColunasFonteNormal / modeloAtual().RazaoColunaFonte.Condensada);
}

int TPosPrinter::ColunasFonteExpandida() const {
    return static_cast<int>(ColunasFonteNormal / modeloAtual().RazaoColunaFonte.Expandida);
}

int TPosPrinter::Colunas() const {
    if (FonteStatus.Contem(TPosTipoFonte::ftCondensado)) {
        return ColunasFonteCondensada();
    }
    if (FonteStatus.Contem(TPosTipoFonte::ftExpandido)) {
        return ColunasFonteExpandida();
    }
    return ColunasFonteNormal;
}

// --- activation --------------------------------------------------------------------------------

void TPosPrinter::Ativar() {
    if (ativo_) {
        return;
    }
    QByteArray bloco = kCRLF + kLinha80 + kCRLF + "ATIVAR - " +
                       QDateTime::currentDateTime().toString("dd/MM/yy HH:mm:ss:zzz").toLatin1() +
                       kCRLF + "  - Modelo.: " + modeloAtual().ModeloStr.toLatin1() + kCRLF +
                       "  - TimeOut: " + QByteArray::number(Device.TimeOutMilissegundos()) +
                       " milissegundos" + kCRLF + "  - Porta..: " + Porta().toUtf8() + kCRLF +
                       "  - Tipo...: " + NomeTipoDispositivo(Device.DeviceType()).mid(2).toLatin1();
    if (Device.IsSerialPort()) {
        bloco += kCRLF + "  - Params.: " + Device.DeviceToString(false).toLatin1();
    }
    bloco += kCRLF + kLinha80 + kCRLF;
    GravarLog(bloco);

    if (Device.IsSerialPort() || Device.IsUSBPort()) {
        int tipoHardware = 1;
        int protocolo = 0;
        Device.DetectarTipoEProtocoloDispositivoUSB(tipoHardware, protocolo);
        if (tipoHardware == 2 || tipoHardware == 3) {
            throw EPosPrinterException("Porta: " + Porta() +
                                       " não está conectada a uma Impressora");
        }
        if (protocolo > 0 && protocolo < NomesModelos().size()) {
            SetModelo(static_cast<TPosPrinterModelo>(protocolo));
        }
    }
    Device.Ativar();
    ativo_ = true;
    modeloAtual().Configurar();
    Inicializada = false;
    temGuilhotina_ = temCheque_ = temAutenticacao_ = temMICR_ = -2;
}

void TPosPrinter::Desativar() {
    if (!ativo_) {
        return;
    }
    GravarLog(kCRLF + kLinha80 + kCRLF + "DESATIVAR - " +
              QDateTime::currentDateTime().toString("dd/MM/yy HH:mm:ss:zzz").toLatin1() + kCRLF +
              kLinha80 + kCRLF);
    Device.Desativar();
    ativo_ = false;
    Inicializada = false;
    temGuilhotina_ = temCheque_ = temAutenticacao_ = temMICR_ = -2;
}

// --- print job ---------------------------------------------------------------------------------

void TPosPrinter::Imprimir(const QString& AString, bool PulaLinha, bool DecodificarTags,
                           bool CodificarPagina, int Copias) {
    QByteArray texto;
    try {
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
    if (DecodificarTags) {
        texto = DecodificarConteudo(texto);
    }
    for (int i = 0; i < Copias; ++i) {
        EnviarStringDevice(texto);
    }
}

void TPosPrinter::ImprimirLinha(const QString& AString) {
    Imprimir(AString, true, true, true, 1);
}

void TPosPrinter::ImprimirCmd(const QByteArray& comando) {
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
    if (LinhasBuffer > 0 && Buffer.Count() > LinhasBuffer) {
        GravarLog("Esvaziando Buffer: " + QByteArray::number(Buffer.Count()) + " linhas");
        Imprimir();
    }
}

void TPosPrinter::AbrirPortaSeFechada() {
    if (!Device.Ativo()) {
        GravarLog("Ativando a porta: " + Porta().toUtf8());
        Device.Ativar();
    }
}

void TPosPrinter::FecharPortaAposEnvio() {
    if (!ControlePorta) {
        return;
    }
    if (Device.Ativo()) {
        GravarLog("Desativando a porta: " + Porta().toUtf8());
        Device.Desativar();
        if (!Device.IsSerialPort()) {
            Inicializada = false;
        }
    }
}

void TPosPrinter::EnviarStringDevice(QByteArray bytes) {
    if (bytes.isEmpty()) {
        return;
    }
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
    FonteStatus.Intersecao({TPosTipoFonte::ftNormal, TPosTipoFonte::ftFonteB});
}

void TPosPrinter::PularLinhas(int linhas) {
    GravarLog("PularLinhas(" + QByteArray::number(linhas) + ")");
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

// --- status and information --------------------------------------------------------------------

bool TPosPrinter::PodeLerDaPorta() const {
    const TPosDeviceType t = Device.DeviceType();
    return t != TPosDeviceType::dtFile && t != TPosDeviceType::dtParallel &&
           t != TPosDeviceType::dtRawPrinter;
}

void TPosPrinter::restauraAtivo(bool estava) {
    estava ? Ativar() : Desativar();
    FecharPortaAposEnvio();
}

TPosPrinterStatus TPosPrinter::LerStatusImpressora(int tentativas) {
    tentativas = std::max(tentativas, 1);
    GravarLog("LerStatusImpressora( " + QByteArray::number(tentativas) + " )");
    TPosPrinterStatus status;
    if (!PodeLerDaPorta()) {
        status.Inclui(TPosTipoStatus::stApenasEscrita);
    } else {
        const bool estava = ativo_;
        try {
            Ativar();
            AbrirPortaSeFechada();
            for (int i = 0; i < tentativas; ++i) {
                status = TPosPrinterStatus();
                modeloAtual().LerStatus(status);
                if (!status.Contem(TPosTipoStatus::stErroLeitura)) {
                    break;
                }
            }
            if (ConfigGaveta.SinalInvertido) {
                status.Alterna(TPosTipoStatus::stGavetaAberta);
            }
        } catch (...) {
            restauraAtivo(estava);
            throw;
        }
        restauraAtivo(estava);
    }
    QByteArray nomes;
    for (int i = 0; i < QuantidadeStatus; ++i) {
        const auto s = static_cast<TPosTipoStatus>(i);
        if (status.Contem(s)) {
            nomes += NomeStatus(s).toLatin1() + ", ";
        }
    }
    if (!nomes.isEmpty()) {
        GravarLog("   " + nomes);
    }
    return status;
}

QString TPosPrinter::LerInfoImpressora() {
    GravarLog("LerInfoImpressora");
    if (!PodeLerDaPorta()) {
        throw EPosPrinterException("Leitura de Informações não disponível na porta: " +
                                   NomeTipoDispositivo(Device.DeviceType()));
    }
    const bool estava = ativo_;
    QString info;
    try {
        Ativar();
        AbrirPortaSeFechada();
        info = modeloAtual().LerInfo();
        if (!info.isEmpty()) {
            GravarLog("   " + info.toUtf8());
        }
    } catch (...) {
        restauraAtivo(estava);
        throw;
    }
    restauraAtivo(estava);
    return info;
}

void TPosPrinter::LerRecursosImpressora() {
    if (!PodeLerDaPorta()) {
        temGuilhotina_ = temCheque_ = temAutenticacao_ = temMICR_ = -1;
        return;
    }
    // While the information is read, nothing asks for the resources again.
    temGuilhotina_ = temCheque_ = temAutenticacao_ = temMICR_ = -1;
    QStringList linhas;
    try {
        linhas = LerInfoImpressora().split(u'\n');
    } catch (const std::exception&) {
        // A printer that does not report its resources: they stay unknown (-1), and a status
        // read that asked for them goes on without the cheque flags.
        return;
    }
    temGuilhotina_ = ValorInfo(linhas, "Guilhotina").toInt();
    temCheque_ = ValorInfo(linhas, "Cheque").toInt();
    temAutenticacao_ = ValorInfo(linhas, "Autenticacao").toInt();
    temMICR_ = ValorInfo(linhas, " MICR").toInt();
}

int TPosPrinter::TemGuilhotina() {
    if (temGuilhotina_ == -2)
        LerRecursosImpressora();
    return temGuilhotina_;
}
int TPosPrinter::TemCheque() {
    if (temCheque_ == -2)
        LerRecursosImpressora();
    return temCheque_;
}
int TPosPrinter::TemAutenticacao() {
    if (temAutenticacao_ == -2)
        LerRecursosImpressora();
    return temAutenticacao_;
}
int TPosPrinter::TemMICR() {
    if (temMICR_ == -2)
        LerRecursosImpressora();
    return temMICR_;
}

QByteArray TPosPrinter::TxRx(const QByteArray& comando, int bytesParaLer, int timeOutMs,
                             bool esperaTerminador) {
    Device.Limpar();
    GravarLog("TX -> " + comando, true, true);
    int prazo = timeOutMs == 0 ? Device.TimeOutMilissegundos() : timeOutMs;
    if (Device.IsTCPPort()) {
        prazo = std::max(prazo, 1500);
    }
    const int prazoAnterior = Device.TimeOutMilissegundos();
    const int intervaloAnterior = Device.SendBytesInterval;
    QByteArray resposta;
    try {
        Device.SetTimeOutMilissegundos(prazo);
        Device.SendBytesInterval = 0;
        if (!comando.isEmpty()) {
            Device.EnviaString(comando);
        }
        QThread::msleep(10);
        resposta = esperaTerminador ? Device.LeString(prazo, 0, bytesParaLer)
                                    : Device.LeString(prazo, bytesParaLer);
    } catch (...) {
        Device.SetTimeOutMilissegundos(prazoAnterior);
        Device.SendBytesInterval = intervaloAnterior;
        throw;
    }
    Device.SetTimeOutMilissegundos(prazoAnterior);
    Device.SendBytesInterval = intervaloAnterior;
    GravarLog("RX <- " + resposta, true, true);
    return resposta;
}

void TPosPrinter::RetornarTags(QStringList& lista, bool incluiAjuda) const {
    TagProcessor.RetornarTags(lista, incluiAjuda);
}

void TPosPrinter::ImprimirTags() {
    GravarLog("ImprimirTags");
    QStringList tags;
    RetornarTags(tags, true);
    Buffer.Clear();
    for (const QString& t : tags) {
        Buffer.Add(t);
    }
    Buffer.Insert(0, "</zera><c><ignorar_tags>");
    Buffer.Add("</ignorar_tags>");
    Buffer.Add("</corte_total>");
    Imprimir();
}

// --- command log -------------------------------------------------------------------------------

// The command log: readable by its owner only, never written through a link, and kept below
// kTamanhoMaximoLog by moving a full log aside (one older log, name + ".1").
static void EscreveNoLog(const QString& caminho, const QByteArray& bytes) {
    const QByteArray nome = QFile::encodeName(caminho);
    struct stat info {};
    if (::lstat(nome.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size + bytes.size() > kTamanhoMaximoLog) {
        ::rename(nome.constData(), (nome + ".1").constData());
    }
    const int fd =
        ::open(nome.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;  // a log that cannot be written never stops printing
    }
    qsizetype feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + feito, size_t(bytes.size() - feito));
        if (n <= 0) {
            break;
        }
        feito += n;
    }
    ::close(fd);
}

void TPosPrinter::GravarLog(const QByteArray& texto, bool traduz, bool adicionaTempo) {
    if (!OnGravarLog && ArqLOG.isEmpty()) {
        return;  // nobody reads the log
    }
    QByteArray linha = traduz ? LegivelParaLog(texto) : texto;
    bool tratado = false;
    if (OnGravarLog) {
        OnGravarLog(linha, tratado);
    }
    if (tratado || ArqLOG.isEmpty()) {
        return;
    }
    if (adicionaTempo) {
        linha = "-- " + QDateTime::currentDateTime().toString("dd/MM HH:mm:ss:zzz").toLatin1() +
                " - " + linha;
    }
    if (linha.isEmpty() && QFileInfo::exists(ArqLOG)) {
        return;
    }
    EscreveNoLog(ArqLOG, linha + kCRLF);
}

// --- tag translation ---------------------------------------------------------------------------

bool TPosPrinter::naoSuportada(const QByteArray& tag) const {
    const QStringList& nao = TagsNaoSuportadas();
    return !nao.isEmpty() && nao.contains(QString::fromLatin1(tag));
}

bool TPosPrinter::registrando() const {
    return OnGravarLog || !ArqLOG.isEmpty();
}

void TPosPrinter::ExecutarTagSimples(const QByteArray& tag, QByteArray& traduzida) {
    if (naoSuportada(tag)) {
        traduzida.clear();
        return;
    }
    if (!modeloAtual().TraduzirTag(tag, traduzida)) {
        traduzida = efeitoTagSimples(tag);
    }
    AjustarFonteStatus(tag);
    if (registrando()) {  // the line is built only for a log that is kept
        GravarLog("TraduzirTag(" + tag + ") -> " + traduzida, true, true);
    }
}

QByteArray TPosPrinter::efeitoTagSimples(const QByteArray& tag) {
    TPosPrinterClass& m = modeloAtual();
    const TPosComandos& c = m.Cmd;
    if (const auto fonte = tagDeFonte(tag)) {
        return m.ComandoFonte(fonte->first, fonte->second);
    }
    auto corte = [&](bool parcial) {
        QByteArray r = m.ComandoPuloLinhas(LinhasEntreCupons);
        if (CortaPapel) {
            r += parcial ? c.CorteParcial : c.CorteTotal;
        }
        return r;
    };
    if (tag == "</fn>")
        return c.FonteNormal;
    if (tag == "</ae>")
        return c.AlinhadoEsquerda;
    if (tag == "</ce>")
        return c.AlinhadoCentro;
    if (tag == "</ad>")
        return c.AlinhadoDireita;
    if (tag == "</linha_simples>")
        return QByteArray(std::max(0, Colunas()), '-');
    if (tag == "</linha_dupla>")
        return QByteArray(std::max(0, Colunas()), '=');
    if (tag == "</pular_linhas>")
        return m.ComandoPuloLinhas(LinhasEntreCupons);
    if (tag == "</logo>")
        return ConfigLogo.IgnorarLogo ? QByteArray() : m.ComandoLogo();
    if (tag == "</corte>")
        return corte(TipoCorte == TPosTipoCorte::ctParcial);
    if (tag == "</corte_parcial>")
        return corte(true);
    if (tag == "</corte_total>")
        return corte(false);
    if (tag == "</abre_gaveta>")
        return m.ComandoGaveta(1);
    if (tag == "</beep>")
        return c.Beep;
    if (tag == "</zera>")
        return c.Zera + m.ComandoInicializa();
    if (tag == "</lf>")
        return m.ComandoPuloLinhas(1);
    if (tag == "</cr>")
        return QByteArray("\r");
    if (tag == "</reset>")
        return c.Zera;
    if (tag == "<mp>")
        return c.LigaModoPagina;
    if (tag == "</mp>")
        return c.ImprimePagina + c.DesligaModoPagina;
    if (tag == "</mp_imprimir>")
        return c.ImprimePagina;
    if (tag == "</mp_configurar>")
        return m.ComandoConfiguraModoPagina();
    return {};
}

void TPosPrinter::AjustarFonteStatus(const QByteArray& tag) {
    using F = TPosTipoFonte;
    if (const auto fonte = tagDeFonte(tag)) {
        fonte->second ? FonteStatus.Inclui(fonte->first) : FonteStatus.Exclui(fonte->first);
    } else if (tag == "</ae>") {
        Alinhamento = TPosTipoAlinhamento::alEsquerda;
    } else if (tag == "</ce>") {
        Alinhamento = TPosTipoAlinhamento::alCentro;
    } else if (tag == "</ad>") {
        Alinhamento = TPosTipoAlinhamento::alDireita;
    } else if (tag == "<mp>") {
        ModoPagina = true;
    } else if (tag == "</mp>") {
        ModoPagina = false;
    } else if (tag == "</fn>") {
        FonteStatus.Intersecao({F::ftNormal});
    } else if (tag == "</zera>" || tag == "</reset>") {
        Inicializada = tag == "</zera>";
        FonteStatus.Intersecao({F::ftNormal, F::ftFonteB});
    }
}

void TPosPrinter::ExecutarTagBloco(const QByteArray& tag, const QByteArray& conteudo,
                                   QByteArray& traduzida) {
    traduzida = conteudo;
    if (naoSuportada(tag)) {
        return;
    }
    if (!modeloAtual().TraduzirTagBloco(tag, conteudo, traduzida)) {
        traduzida = efeitoTagBloco(tag, conteudo);
    }
    if (registrando()) {
        GravarLog("TraduzirTagBloco(" + tag + ", " + conteudo + ") -> " + traduzida, true, true);
    }
}

QByteArray TPosPrinter::efeitoTagBloco(const QByteArray& tag, const QByteArray& conteudo) {
    TPosPrinterClass& m = modeloAtual();
    const int colunas = std::max(0, Colunas());
    if (tag == "<ae>" || tag == "<ad>" || tag == "<ce>") {
        if (conteudo.size() >= colunas) {
            return conteudo.left(colunas);
        }
        if (tag == "<ae>") {
            return conteudo.leftJustified(colunas, ' ');
        }
        if (tag == "<ad>") {
            return conteudo.rightJustified(colunas, ' ');
        }
        const qsizetype esquerda = (colunas - conteudo.size()) / 2;
        return (QByteArray(esquerda, ' ') + conteudo).leftJustified(colunas, ' ');
    }
    if (ehTagCodBarras(tag)) {
        return m.ComandoCodBarras(tag, AjustaCodigoBarras(tag, conteudo));
    }
    if (tag == "<qrcode>")
        return m.ComandoQrCode(conteudo);
    if (tag == "<abre_gaveta>")
        return m.ComandoGaveta(inteiro(conteudo).value_or(1));
    auto defineInteiro = [&conteudo](auto&& atribui) {
        if (auto v = inteiro(conteudo)) {
            atribui(*v);
        }
        return QByteArray();
    };
    if (tag == "<barra_mostrar>") {
        ConfigBarras.MostrarCodigo = booleano(conteudo).value_or(ConfigBarras.MostrarCodigo);
        return {};
    }
    if (tag == "<barra_largura>")
        return defineInteiro([this](int v) { ConfigBarras.LarguraLinha = v; });
    if (tag == "<barra_altura>")
        return defineInteiro([this](int v) { ConfigBarras.Altura = v; });
    if (tag == "<qrcode_tipo>")
        return defineInteiro([this](int v) { ConfigQRCode.SetTipo(v); });
    if (tag == "<qrcode_largura>")
        return defineInteiro([this](int v) { ConfigQRCode.SetLarguraModulo(v); });
    if (tag == "<qrcode_error>")
        return defineInteiro([this](int v) { ConfigQRCode.SetErrorLevel(v); });
    if (tag == "<mp_direcao>") {
        ConfigModoPagina.Direcao =
            static_cast<TPosDirecao>(std::clamp(inteiro(conteudo).value_or(0), 0, 3));
        return {};
    }
    if (tag == "<mp_esquerda>")
        return defineInteiro([this](int v) { ConfigModoPagina.Esquerda = v; });
    if (tag == "<mp_topo>")
        return defineInteiro([this](int v) { ConfigModoPagina.Topo = v; });
    if (tag == "<mp_largura>")
        return defineInteiro([this](int v) { ConfigModoPagina.Largura = v; });
    if (tag == "<mp_altura>")
        return defineInteiro([this](int v) { ConfigModoPagina.Altura = v; });
    if (tag == "<mp_espaco>")
        return defineInteiro(
            [this](int v) { ConfigModoPagina.EspacoEntreLinhas = static_cast<uint8_t>(v); });
    if (tag == "<mp_pos>") {
        const qsizetype virgula = conteudo.indexOf(',');
        const QByteArray x = virgula < 0 ? conteudo : conteudo.left(virgula);
        const QByteArray y = virgula < 0 ? QByteArray() : conteudo.mid(virgula + 1);
        return m.ComandoPosicionaModoPagina(QPoint(inteiro(x).value_or(0), inteiro(y).value_or(0)));
    }
    if (tag == "<logo_imprimir>") {
        if (auto v = booleano(conteudo)) {
            ConfigLogo.IgnorarLogo = !*v;
        }
        return {};
    }
    if (tag == "<logo_kc1>")
        return defineInteiro([this](int v) { ConfigLogo.KeyCode1 = static_cast<uint8_t>(v); });
    if (tag == "<logo_kc2>")
        return defineInteiro([this](int v) { ConfigLogo.KeyCode2 = static_cast<uint8_t>(v); });
    if (tag == "<logo_fatorx>")
        return defineInteiro([this](int v) { ConfigLogo.FatorX = static_cast<uint8_t>(v); });
    if (tag == "<logo_fatory>")
        return defineInteiro([this](int v) { ConfigLogo.FatorY = static_cast<uint8_t>(v); });
    if (tag == "<bmp>") {
        const QByteArray t = conteudo.trimmed();
        if (t.isEmpty()) {
            return {};
        }
        std::optional<ImagemMono> imagem;
        static const QRegularExpression arte("^[01]{10}");
        if (arte.match(QString::fromLatin1(t.left(10))).hasMatch()) {
            imagem = ImagemDeArteAscii(t);
        } else if (ehBase64(t)) {
            imagem = ImagemDeBmp(QByteArray::fromBase64(t));
        } else {
            QFile arquivo(QString::fromLocal8Bit(t));
            if (!arquivo.exists()) {
                throw EPosPrinterException(
                    QString("Arquivo: %1 não encontrado").arg(QString::fromLocal8Bit(t)));
            }
            // Only a regular file of a picture's size is read (not /dev/zero, not a folder).
            const QFileInfo info(arquivo);
            if (info.isFile() && info.size() <= kTamanhoMaximoBmp &&
                arquivo.open(QIODevice::ReadOnly)) {
                imagem = ImagemDeBmp(arquivo.read(kTamanhoMaximoBmp));
            }
        }
        if (!imagem || imagem->Largura == 0 || imagem->Altura == 0) {
            return {};
        }
        return m.ComandoImprimirImagemRasterStr(imagem->Raster, imagem->Largura, imagem->Altura);
    }
    return conteudo;
}
