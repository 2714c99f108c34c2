// pdv-posprinter: prints a tag document on a receipt printer, lists ports, reads the printer's
// status and information, and lists the tags. For shop technicians and scripts.
#include "documents/configuracao_impressora.h"
#include "posprinter/comum/pos_ini.h"
#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/pos_printer.h"

#include "previa/pos_previa.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {

// Writes the UTF-8 bytes with fwrite rather than through a text stream, so accented text reaches
// the terminal or pipe unchanged, one line per call.
void escreveLinha(FILE* saida, const QString& texto) {
    const QByteArray bytes = texto.toUtf8() + "\n";
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), saida);
}

// Every failure path ends here. The message goes to stderr and the process exits at once with
// `codigo`: 1 by default, 2 for usage errors. Callers never get control back.
[[noreturn]] void falha(const QString& mensagem, int codigo = 1) {
    escreveLinha(stderr, mensagem);
    std::exit(codigo);
}

// Maps a name to its position in `nomes`. Callers cast that position straight to an enum, so each
// list's order is the enum's order. An unknown name exits with status 2 and lists the valid ones.
int indiceDe(const QStringList& nomes, const QString& nome, const char* oque) {
    const int i = static_cast<int>(nomes.indexOf(nome));
    if (i < 0) {
        falha(QString("%1 desconhecido: %2 (use um de: %3)").arg(oque, nome, nomes.join(", ")), 2);
    }
    return i;
}

// Text that is not an integer, and any negative number, exits with status 2; "0" passes. Options
// with defaults (columns, copies) always have a value, so reading them without isSet works.
int inteiro(const QCommandLineParser& p, const QString& opcao) {
    bool ok = false;
    const int v = p.value(opcao).toInt(&ok);
    if (!ok || v < 0) {
        falha(QString("Valor inválido para --%1: %2").arg(opcao, p.value(opcao)), 2);
    }
    return v;
}

// The document: one buffer line per input line; a final line break adds no empty line.
QStringList leDocumento(const QString& arquivo) {
    // An empty name or "-" reads standard input. Example: "a\r\nb\n" gives ["a", "b"]. An empty
    // input gives one empty line, since splitting an empty string yields one element.
    QFile f;
    if (arquivo.isEmpty() || arquivo == "-") {
        if (!f.open(stdin, QIODevice::ReadOnly)) {
            falha("Não foi possível ler a entrada padrão");
        }
    } else {
        f.setFileName(arquivo);
        if (!f.open(QIODevice::ReadOnly)) {
            falha(QString("Arquivo: %1 não encontrado").arg(arquivo));
        }
    }
    QString texto = QString::fromUtf8(f.readAll());
    // Only one trailing break is dropped. "a\nb\n" gives two lines, while "a\n\n" keeps one empty
    // line after "a".
    if (texto.endsWith(u'\n')) {
        texto.chop(1);
    }
    QStringList linhas = texto.split(u'\n');
    for (QString& l : linhas) {
        if (l.endsWith(u'\r')) {
            l.chop(1);
        }
    }
    return linhas;
}

// The ini file is applied first and each typed option after it, so the command line overrides the
// file. A named ini that does not exist exits with status 1.
void configura(TPosPrinter& impressora, const QCommandLineParser& p) {
    if (p.isSet("ini")) {
        ConfiguracaoImpressora c = ConfiguracaoImpressora::DoComponente(impressora);
        if (!QFile::exists(p.value("ini"))) {
            falha(QString("Arquivo: %1 não encontrado").arg(p.value("ini")));
        }
        c.Ler(ArquivoIni::DeArquivo(p.value("ini")));
        c.Aplica(impressora);
    }
    if (p.isSet("model")) {
        impressora.SetModelo(
            static_cast<TPosPrinterModelo>(indiceDe(NomesModelos(), p.value("model"), "Modelo")));
    }
    if (p.isSet("port")) {
        impressora.SetPorta(p.value("port"));
    }
    if (p.isSet("codepage")) {
        impressora.PaginaDeCodigo = static_cast<TPosPaginaCodigo>(
            indiceDe(NomesPaginasCodigo(), p.value("codepage"), "Página de código"));
    }
    if (p.isSet("columns"))
        impressora.ColunasFonteNormal = inteiro(p, "columns");
    if (p.isSet("line-spacing"))
        impressora.EspacoEntreLinhas =
            static_cast<uint8_t>(std::min(inteiro(p, "line-spacing"), 255));
    if (p.isSet("lines-between"))
        impressora.LinhasEntreCupons = inteiro(p, "lines-between");
    if (p.isSet("no-cut"))
        impressora.CortaPapel = false;
    if (p.isSet("raw-tags"))
        impressora.SetTraduzirTags(false);
    if (p.isSet("ignore-tags"))
        impressora.SetIgnorarTags(true);
    if (p.isSet("check-status"))
        impressora.VerificarImpressora = true;
    if (p.isSet("control-port"))
        impressora.ControlePorta = true;
    if (p.isSet("device-params"))
        impressora.Device.SetParamsString(p.value("device-params"));
    if (p.isSet("log"))
        impressora.ArqLOG = p.value("log");
}

}  // namespace

// render IN.bin OUT.png: the picture of the paper a job's bytes give.
int desenha(const QCommandLineParser& p, const QStringList& argumentos) {
    // Exactly the command word plus the input and output paths.
    if (argumentos.size() != 3) {
        falha("Uso: pdv-posprinter render ENTRADA.bin SAIDA.png [--model NOME --columns N]", 2);
    }
    const QString modelo = p.value("model");
    static const QStringList escPos{"ppEscPosEpson", "ppEscDiebold", "ppCustomPos", "ppEscZJiang",
                                    "ppEscGPrinter", "ppEscDatecs",  "ppEscSunmi"};
    // A name outside the ESC/POS list fails in one of two ways, both with status 2. An unknown
    // name stops in indiceDe with the full list of models. A known model that is not ESC/POS gets
    // the next message.
    if (!escPos.contains(modelo)) {
        indiceDe(NomesModelos(), modelo, "Modelo");
        falha("A pré-visualização desenha os modelos ESC/POS: " + escPos.join(", "), 2);
    }
    QFile entrada(argumentos[1]);
    if (!entrada.open(QIODevice::ReadOnly)) {
        falha(QString("Arquivo: %1 não encontrado").arg(argumentos[1]));
    }
    OpcoesPrevia opcoes;
    // columns and codepage always carry their defaults (48, pc850), so both have a value here even
    // when not typed.
    opcoes.LarguraPontos = OpcoesPrevia::LarguraDeColunas(inteiro(p, "columns"));
    opcoes.Pagina = static_cast<TPosPaginaCodigo>(
        indiceDe(NomesPaginasCodigo(), p.value("codepage"), "Página de código"));
    const QImage imagem = DesenhaCupom(entrada.readAll(), opcoes);
    if (!imagem.save(argumentos[2], "PNG")) {
        falha(QString("Não foi possível gravar %1").arg(argumentos[2]));
    }
    return 0;
}

int main(int argc, char* argv[]) {
    // Only the picture needs the GUI part of Qt, drawn without a display.
    const bool figura = argc > 1 && qstrcmp(argv[1], "render") == 0;
    // offscreen is set only when the user chose no platform, so drawing works on a machine without
    // a display.
    if (figura && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The unique_ptr owns whichever application object was made and destroys it when main returns.
    std::unique_ptr<QCoreApplication> app(figura ? new QGuiApplication(argc, argv)
                                                 : new QCoreApplication(argc, argv));
    QCoreApplication& aplicacao = *app;
    QCoreApplication::setApplicationName("pdv-posprinter");
    QCoreApplication::setApplicationVersion(PDV_VERSAO);
    QCommandLineParser p;
    p.setApplicationDescription(
        "Imprime documentos com tags na impressora de cupom e diagnostica a impressora.\n\n"
        "Comandos:\n"
        "  print --port PORTA [opções] [ARQUIVO]   imprime o documento (UTF-8; sem ARQUIVO, a "
        "entrada padrão)\n"
        "  ports                                   lista as portas da máquina\n"
        "  status --port PORTA [--model NOME]      lê o status da impressora\n"
        "  info --port PORTA [--model NOME]        lê as informações da impressora\n"
        "  tags                                    lista as tags com a ajuda\n"
        "  render ENTRADA.bin SAIDA.png [--model NOME --columns N]\n"
        "                                          desenha o papel que os bytes de um trabalho "
        "dão");
    // Help and version in Portuguese (the parser's own are English).
    const QCommandLineOption ajuda({"h", "help", "ajuda"}, "Mostra esta ajuda.");
    const QCommandLineOption versao({"v", "version", "versao"}, "Mostra a versão.");
    p.addOption(ajuda);
    p.addOption(versao);
    p.addPositionalArgument("comando", "print, ports, status, info, tags ou render");
    p.addPositionalArgument("arquivo", "documento a imprimir", "[ARQUIVO]");
    p.addOptions({
        {"port", "Porta (COM1, /dev/ttyUSB0, TCP:ip:9100, RAW:fila, USB:nome, FILE:caminho).",
         "PORTA"},
        {"model", "Modelo (ppEscPosEpson, ppEscBematech, ...). Padrão: ppEscPosEpson.", "NOME",
         "ppEscPosEpson"},
        {"codepage", "Página de código (pcNone, pc437, pc850, ...). Padrão: pc850.", "NOME",
         "pc850"},
        {"columns", "Colunas da fonte normal. Padrão: 48.", "N", "48"},
        {"line-spacing", "Espaço entre linhas (0 = padrão da impressora).", "N", "0"},
        {"lines-between", "Linhas antes do corte.", "N", "0"},
        {"no-cut", "Não corta o papel."},
        {"raw-tags", "Imprime as tags como escritas."},
        {"ignore-tags", "Ignora as tags."},
        {"copies", "Cópias. Padrão: 1.", "N", "1"},
        {"check-status", "Verifica a impressora antes de imprimir."},
        {"control-port", "Abre e fecha a porta a cada envio."},
        {"device-params", "Parâmetros da porta serial (BAUD=9600 DATA=8 ...).", "TEXTO"},
        {"log", "Arquivo de log dos comandos.", "ARQUIVO"},
        {"ini", "Arquivo de configuração da impressora (opções explícitas prevalecem).", "ARQUIVO"},
    });
    // The parser's help text is English. This swaps its fixed headings for Portuguese ones and
    // exits with `codigo`: 0 on stdout for help, 2 on stderr for errors.
    auto mostraAjuda = [&p](FILE* saida, int codigo) {
        QString texto = p.helpText();
        texto.replace(QStringLiteral("Usage: "), QStringLiteral("Uso: "))
            .replace(QStringLiteral("[options]"), QStringLiteral("[opções]"))
            .replace(QStringLiteral("\nOptions:\n"), QStringLiteral("\nOpções:\n"))
            .replace(QStringLiteral("\nArguments:\n"), QStringLiteral("\nArgumentos:\n"));
        std::fputs(texto.toUtf8().constData(), saida);
        std::exit(codigo);
    };
    // parse() rather than process(), so that errors are translated here instead of being printed
    // in English by the parser itself.
    if (!p.parse(aplicacao.arguments())) {
        QString erro = p.errorText();
        erro.replace(QStringLiteral("Unknown options:"), QStringLiteral("Opções desconhecidas:"))
            .replace(QStringLiteral("Unknown option"), QStringLiteral("Opção desconhecida"))
            .replace(QStringLiteral("Missing value after"),
                     QStringLiteral("Falta o valor depois de"))
            .replace(QStringLiteral("Unexpected value after"),
                     QStringLiteral("Valor inesperado depois de"));
        std::fprintf(stderr, "%s\n\n", qUtf8Printable(erro));
        mostraAjuda(stderr, 2);
    }
    if (p.isSet(ajuda)) {
        mostraAjuda(stdout, 0);
    }
    if (p.isSet(versao)) {
        std::printf("pdv-posprinter %s\n", PDV_VERSAO);
        return 0;
    }
    const QStringList argumentos = p.positionalArguments();
    // No command at all is a usage error: help on stderr, status 2.
    if (argumentos.isEmpty()) {
        mostraAjuda(stderr, 2);
    }
    const QString comando = argumentos.first();

    try {
        // tags, render and ports need no port, so they are handled before any printer is
        // configured.
        if (comando == "tags") {
            TPosPrinter impressora;
            QStringList tags;
            impressora.RetornarTags(tags, true);
            for (const QString& t : tags) {
                escreveLinha(stdout, t);
            }
            return 0;
        }
        if (comando == "render") {
            return desenha(p, argumentos);
        }
        if (comando == "ports") {
            QStringList portas;
            // The serial scan stops at 64 ports. USB and RAW ports are appended after it, in that
            // order.
            TPosDevice::AcharPortasSeriais(portas, 64);
            TPosDevice::AcharPortasUSB(portas);
            TPosDevice::AcharPortasRAW(portas);
            for (const QString& porta : portas) {
                escreveLinha(stdout, porta);
            }
            return 0;
        }
        if (comando != "print" && comando != "status" && comando != "info") {
            falha("Comando desconhecido: " + comando, 2);
        }
        TPosPrinter impressora;
        // Set before configura because configura applies --model only when it was typed (isSet
        // ignores defaults). A model from --ini is then overridden only by a typed --model.
        impressora.SetModelo(TPosPrinterModelo::ppEscPosEpson);
        configura(impressora, p);
        // The port may come from --port or from the ini file; with neither, exit 2.
        if (impressora.Porta().isEmpty()) {
            falha("Porta não definida (use --port)", 2);
        }
        if (comando == "status") {
            const TPosPrinterStatus status = impressora.LerStatusImpressora(1);
            bool algum = false;
            // Each status kind from 0 to QuantidadeStatus-1 found in the set is printed by name.
            // An empty set prints "OK".
            for (int i = 0; i < QuantidadeStatus; ++i) {
                if (status.Contem(static_cast<TPosTipoStatus>(i))) {
                    escreveLinha(stdout, NomeStatus(static_cast<TPosTipoStatus>(i)));
                    algum = true;
                }
            }
            if (!algum) {
                escreveLinha(stdout, "OK");
            }
            return 0;
        }
        if (comando == "info") {
            escreveLinha(stdout, impressora.LerInfoImpressora());
            return 0;
        }
        // value(1) is empty when no file was named, which leDocumento reads as standard input. The
        // document is read before Ativar, so a missing file fails before the port is touched.
        const QStringList linhas = leDocumento(argumentos.value(1));
        impressora.Ativar();
        for (const QString& linha : linhas) {
            impressora.Buffer.Add(linha);
        }
        // copies goes through inteiro, so a negative or non-numeric count exits with status 2
        // before printing.
        impressora.Imprimir(QString(), false, true, true, inteiro(p, "copies"));
        impressora.Desativar();
        return 0;
    } catch (const EPosPrinterException& e) {
        falha(e.Mensagem());
    } catch (const std::exception& e) {
        falha(QString::fromUtf8(e.what()));
    }
}
