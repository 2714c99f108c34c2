// The component's tag table: 78 tags in their order, with their help texts, and their listing.
#include "posprinter/pos_printer.h"

// Order matters: TPosTags keeps tags in the order they are added, the listing prints them in that
// order, and a lookup returns the first entry with a given name.
void TPosPrinter::registraTags() {
    TPosTagProcessor& p = TagProcessor;
    // The last argument false registers simple tags, which are translated on their own with no
    // content; each of these except "</fn>" maps to one font attribute in tagDeFonte.
    p.AddTags({"<e>", "</e>", "<a>", "</a>", "<n>", "</n>", "<s>", "</s>", "<c>", "</c>", "<i>",
               "</i>", "</fn>"},
              {"Liga Expandido", "Desliga Expandido", "Liga Altura Dupla", "Desliga Altura Dupla",
               "Liga Negrito", "Desliga Negrito", "Liga Sublinhado", "Desliga Sublinhado",
               "Liga Condensado", "Desliga Condensado", "Liga Italico", "Desliga Italico",
               "Fonte Normal"},
              false);
    // "</ae>", "</ce>" and "</ad>" are simple tags that change the alignment of whatever follows;
    // their block forms "<ae>", "<ce>" and "<ad>" further down pad a single text instead.
    p.AddTags(
        {"</fa>", "</fb>", "<in>", "</in>", "</ae>", "</ce>", "</ad>"},
        {"Liga Fonte Tipo A (normal)", "Liga Fonte Tipo B (condensada)",
         "Liga Fonte Invertida (Fundo Preto)", "Desliga Fonte Invertida",
         "Liga Alinhamento a Esquerda", "Liga Alinhamento ao Centro", "Liga Alinhamento a Direita"},
        false);
    p.AddTags({"</linha_simples>", "</linha_dupla>", "</pular_linhas>"},
              {"Imprime Linha Simples", "Imprime Linha Dupla",
               "Pula N Linhas de acordo com propriedade do componente"},
              false);
    // "</abre_gaveta>" on its own opens drawer 1, but it is also the closing tag of the block
    // "<abre_gaveta>", so after an opening "<abre_gaveta>" it ends that block instead of acting
    // alone.
    p.AddTags({"</logo>", "</corte>", "</corte_parcial>", "</corte_total>", "</abre_gaveta>",
               "</beep>", "</zera>", "</lf>", "</cr>", "</reset>"},
              {"Imprime Logotipo já gravado na Impressora (use utilitário do fabricante)",
               "Efetua Corte, conforme configuração de \"TipoCorte\"",
               "Efetua Corte Parcial no Papel (não disponivel em alguns modelos)",
               "Efetua Corte Total no papel", "Aciona a abertura da Gaveta de Dinheiro",
               "Emite um Beep na Impressora (não disponivel em alguns modelos)",
               "Reseta as configurações de Fonte Alinhamento.<LF>Ajusta Página de Código e "
               "Espaço entre Linhas",
               "Pula para a própxima linha", "Retorna para o Inicio da Linha",
               "Reseta as configurações de Fonte Alinhamento"},
              false);
    // Block tags (true) take the text up to the matching "</...>", decode it first and hand it to
    // the block handler as content; "<ce>Total</ce>" centres "Total" over the line's columns.
    p.AddTags({"<ad>", "<ae>", "<ce>"},
              {"Texto Alinhado a Direita", "Texto Alinhado a Esquerda", "Texto Centralizado"},
              true);
    // Barcode blocks have their content filtered and padded for the symbology before the model
    // builds the command; "<ean8>12</ean8>" is printed from "0000012".
    p.AddTags(
        {"<ean8>", "<ean13>", "<std>", "<inter>", "<code11>", "<code39>", "<code93>", "<code128>",
         "<upca>", "<upce>", "<codabar>", "<msi>", "<code128a>", "<code128b>", "<code128c>",
         "<qrcode>"},
        {"Cod.Barras EAN8 - 7 numeros e 1 dig.verificador",
         "Cod.Barras EAN13 - 12 numeros e 1 dig.verificador",
         "Cod.Barras \"Standard 2 of 5\" - apenas números, tamanho livre",
         "Cod.Barras \"Interleaved 2 of 5\" - apenas números, tamanho PAR",
         "Cod.Barras Code11 - apenas números, tamanho livre",
         "Cod.Barras Code39 - Aceita: 0..9,A..Z, ,$,%,*,+,-,.,/, tamanho livre",
         "Cod.Barras Code93 - Aceita: 0..9,A..Z,-,., ,$,/,+,%, tamanho livre",
         "Cod.Barras Code128 - Todos os caracteres ASCII, tamanho livre",
         "Cod.Barras UPCA - 11 numeros e 1 dig.verificador",
         "Cod.Barras UPCE - 11 numeros e 1 dig.verificador",
         "Cod.Barras CodaBar - Aceita: 0..9,A..D,a..d,$,+,-,.,/,:, tamanho livre",
         "Cod.Barra MSI - Apenas números, 1 dígito verificador", "Cod.Barras Code128 - Subtipo A",
         "Cod.Barras Code128 - Subtipo B (padrão) = <code128>",
         "Cod.Barras Code128 - Subtipo C (informar valores em BCD)", "Cod.Barras QrCode"},
        true);
    // Adds one tag at a time, reading the name as Latin-1 and the help text as UTF-8 so its
    // accents are kept.
    auto uma = [&p](const char* tag, const char* ajuda, bool bloco) {
        p.Tags.Adiciona(QString::fromLatin1(tag), QString::fromUtf8(ajuda), bloco);
    };
    uma("<abre_gaveta>", "Abertura de Gaveta Específica (1 ou 2)", true);
    uma("<barra_mostrar>", "Configura se deve exibir conteudo abaixo do Cod.Barras: 0-NAO; 1-SIM",
        true);
    uma("<barra_largura>", "Configura a Largura das Barras do Cod.Barras: 0 a 5. (0=default)",
        true);
    uma("<barra_altura>", "Configura a Altura do Cod.Barras: 0 a 255. (0=default)", true);
    // "<qrcode>" is already registered with the barcodes above; AcharTag finds that first entry,
    // so this entry only adds a second line to the listing.
    uma("<qrcode>", "Imprime QRCode de acordo com \"ConfigQRCode\"", true);
    uma("<qrcode_tipo>", "Configura o Tipo de QRCode: 1,2", true);
    uma("<qrcode_largura>", "Configura a Largura do QRCode: 1 a 16", true);
    uma("<qrcode_error>", "Configura o Error Level do QRCode: 0 a 3", true);
    uma("<bmp>",
        "Imprime Imagem BMP monocromática. Conteúdo pode ser: Path da Imagem, Stream em Base64 "
        "ou AscII Art (0 e 1)",
        true);
    // "<mp>" and "</mp>" are both simple tags: the first switches page mode on, the second prints
    // the page and switches page mode off.
    uma("<mp>", "Liga Modo de Impressão em Página (em memória)", false);
    uma("</mp>", "Desliga Modo de Impressão Página (em memória)", false);
    uma("</mp_imprimir>", "Comanda a Impressão da Página na memória", false);
    uma("<mp_direcao>",
        "Direção Texto no Modo Página: 0-Esquerda/Direta, 1-Topo/Baixo, 2-Direita/Esquerda, "
        "3-Baixo/Topo",
        true);
    uma("<mp_esquerda>", "Posição Inicial Horizontal Modo Página (Esquerda)", true);
    uma("<mp_topo>", "Posição Inicial Vertical Modo Página (Topo)", true);
    uma("<mp_largura>", "Largura da Região no Modo Página", true);
    uma("<mp_altura>", "Altura da Região no Modo Página", true);
    uma("<mp_espaco>", "Espaço entre Linhas na Região no Modo Página", true);
    // The region blocks above only store values in ConfigModoPagina and send no bytes; this tag
    // sends the model's configure command.
    uma("</mp_configurar>",
        "Envia a configuração de Coordenadas da Região e direção do Modo Página", false);
    uma("<mp_pos>", "Define Posição X,Y no Modo Página", true);
    uma("<logo_imprimir>", "Configura a Impressão ou não do Logo Tipo: 0-NÃO, 1-SIM (default = 1)",
        true);
    uma("<logo_kc1>", "Configura a posição KC1 do Logo a ser impresso. Ex: 0=48", true);
    uma("<logo_kc2>", "Configura a posição KC2 do Logo a ser impresso. Ex: 1=49", true);
    uma("<logo_fatorx>", "Configura o aumento Horizonal do Logo, de 1 a 4", true);
    uma("<logo_fatory>", "Configura o aumento Vertical do Logo, de 1 a 4", true);
    // TraduzirTagBloco returns this block's content untouched, so any tags written inside it are
    // printed as text.
    uma("<ignorar_tags>", "Ignora todas as Tags contidas no Bloco", true);
}

// Each tag becomes one line; with help included, a block tag reads like "<ad> - Bloco - Texto
// Alinhado a Direita".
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
    // The listing is wrapped in "<ignorar_tags>" so the tag names are printed as written instead
    // of being run; "</zera>" and "<c>" first reset the printer and switch to condensed, and a
    // full cut ends the job.
    Buffer.Insert(0, "</zera><c><ignorar_tags>");
    Buffer.Add("</ignorar_tags>");
    Buffer.Add("</corte_total>");
    Imprimir();
}
