/*
 * Talks to the server through the MariaDB C client. LigacaoServidor owns one client handle and
 * opens it with timeouts, TLS and multi-statement batches. Envia sends a batch and reads its first
 * result into atual_, Proxima reads each following one, and a new Envia drops any still unread.
 * Every failure leaves its number and text in erro_ and returns false. tipoDaColuna and valor
 * decide how each column's text becomes a QVariant.
 */
#include "ligacao_servidor.h"

#include <QRegularExpression>

#include <mariadb/errmsg.h>
#include <mariadb/mysql.h>

#include <sys/socket.h>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <mutex>

namespace {

// The type a column's values are read as, as the register has always read them.
QMetaType tipoDaColuna(const MYSQL_FIELD& campo) {
    // One column type maps to a signed or an unsigned Qt type by UNSIGNED_FLAG; valor then parses
    // with toInt or toUInt to match.
    const bool semSinal = (campo.flags & UNSIGNED_FLAG) != 0;
    switch (campo.type) {
        case MYSQL_TYPE_TINY:
            return QMetaType(semSinal ? QMetaType::UChar : QMetaType::Char);
        case MYSQL_TYPE_SHORT:
            return QMetaType(semSinal ? QMetaType::UShort : QMetaType::Short);
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
            return QMetaType(semSinal ? QMetaType::UInt : QMetaType::Int);
        case MYSQL_TYPE_YEAR:
            return QMetaType(QMetaType::Int);
        case MYSQL_TYPE_BIT:
        case MYSQL_TYPE_LONGLONG:
            return QMetaType(semSinal ? QMetaType::ULongLong : QMetaType::LongLong);
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            return QMetaType(QMetaType::Double);
        case MYSQL_TYPE_DATE:
            return QMetaType(QMetaType::QDate);
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
            return QMetaType(QMetaType::QDateTime);
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_GEOMETRY:
            // BINARY_FLAG keeps the bytes as a QByteArray without decoding them; a text column is
            // decoded as UTF-8, the charset Abre asks for.
            return QMetaType((campo.flags & BINARY_FLAG) != 0 ? QMetaType::QByteArray
                                                              : QMetaType::QString);
        default:  // a time of day (up to 838 hours), enums, sets, JSON: as text
            return QMetaType(QMetaType::QString);
    }
}

QVariant valor(const MYSQL_FIELD& campo, QMetaType tipo, const char* dados, unsigned long tamanho) {
    // A null pointer is SQL NULL: it becomes a null QVariant of the column's type, so callers
    // still see which type it is.
    if (dados == nullptr) {
        return QVariant(tipo);
    }
    if (campo.type == MYSQL_TYPE_BIT) {
        qulonglong bits = 0;
        for (unsigned long i = 0; i < tamanho; ++i) {
            // Bytes come most significant first: the two bytes 0x01 0x02 give 0x0102, which is
            // 258.
            bits = (bits << 8) | static_cast<unsigned char>(dados[i]);
        }
        return QVariant(bits);
    }
    if (tipo.id() == QMetaType::QByteArray) {
        return QVariant(QByteArray(dados, static_cast<qsizetype>(tamanho)));
    }
    const QString texto = QString::fromUtf8(dados, static_cast<qsizetype>(tamanho));
    switch (tipo.id()) {
        case QMetaType::LongLong:
            return QVariant(texto.toLongLong());
        case QMetaType::ULongLong:
            return QVariant(texto.toULongLong());
        case QMetaType::Char:
        case QMetaType::Short:
        case QMetaType::Int:
            return QVariant(texto.toInt());
        case QMetaType::UChar:
        case QMetaType::UShort:
        case QMetaType::UInt:
            return QVariant(texto.toUInt());
        case QMetaType::Double: {
            bool ok = false;
            const double numero = texto.toDouble(&ok);
            return ok ? QVariant(numero) : QVariant();
        }
        case QMetaType::QDate:
            return QVariant(QDate::fromString(texto, Qt::ISODate));
        case QMetaType::QDateTime:
            return QVariant(texto.isEmpty() ? QDateTime()
                                            : QDateTime::fromString(texto, Qt::ISODate));
        default:
            return QVariant(texto);
    }
}

void iniciaBiblioteca() {
    static std::once_flag uma;
    // call_once runs the client library's initialisation a single time per process, even when
    // handles are created from several threads at once.
    std::call_once(uma, [] { mysql_library_init(0, nullptr, nullptr); });
}

}  // namespace

void LigacaoServidor::Destino::Endereco(const QString& servidor, int portaPadrao) {
    static const QRegularExpression comPorta(QStringLiteral("^([^:]+):([0-9]{1,5})$"));
    const QRegularExpressionMatch m = comPorta.match(servidor.trimmed());
    host = m.hasMatch() ? m.captured(1) : servidor.trimmed();
    porta = m.hasMatch() ? m.captured(2).toInt() : portaPadrao;
}

LigacaoServidor::LigacaoServidor() {
    iniciaBiblioteca();
    mysql_ = mysql_init(nullptr);
}

LigacaoServidor::~LigacaoServidor() {
    mysql_close(mysql_);
}

void LigacaoServidor::Fecha() {
    atual_ = {};
    if (!aberta_) {
        return;
    }
    // Closing and creating a new handle drops the options of the last Abre, which sets all of them
    // again.
    mysql_close(mysql_);
    mysql_ = mysql_init(nullptr);
    aberta_ = false;
}

bool LigacaoServidor::Abre(const Destino& destino) {
    Fecha();
    erro_ = {};
    const unsigned int conectar = static_cast<unsigned int>(destino.segundosParaConectar);
    const unsigned int lerOuEscrever = static_cast<unsigned int>(destino.segundosParaLerOuEscrever);
    mysql_options(mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &conectar);
    mysql_options(mysql_, MYSQL_OPT_READ_TIMEOUT, &lerOuEscrever);
    mysql_options(mysql_, MYSQL_OPT_WRITE_TIMEOUT, &lerOuEscrever);
    mysql_options(mysql_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // No statement of the register reads a file of this machine: a server (or someone posing as
    // one) never may.
    const unsigned int semArquivosLocais = 0;
    mysql_options(mysql_, MYSQL_OPT_LOCAL_INFILE, &semArquivosLocais);
    // Only logins that never hand the password over: whoever answers as the server (a relay, a
    // probe over TLS without the shop's authority) may not ask for it in the clear.
    mysql_optionsv(mysql_, MARIADB_OPT_RESTRICTED_AUTH, "mysql_native_password,client_ed25519");
    const QByteArray ca = QFile::encodeName(destino.ca);
    // With the shop's authority, TLS is required and the server's certificate is checked against
    // it; confereNome decides whether the certificate's name is verified too.
    if (!ca.isEmpty()) {
        const my_bool sim = 1;
        const my_bool nome = destino.confereNome ? 1 : 0;
        mysql_optionsv(mysql_, MYSQL_OPT_SSL_CA, ca.constData());
        mysql_optionsv(mysql_, MYSQL_OPT_SSL_ENFORCE, &sim);
        mysql_optionsv(mysql_, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &nome);
    } else if (destino.tlsSemAutoridade) {
        const my_bool sim = 1;
        const my_bool nao = 0;
        mysql_optionsv(mysql_, MYSQL_OPT_SSL_ENFORCE, &sim);
        mysql_optionsv(mysql_, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &nao);
    }
    const QByteArray host = destino.host.toUtf8();
    const QByteArray usuario = destino.usuario.toUtf8();
    const QByteArray senha = destino.senha.toUtf8();
    const QByteArray banco = destino.banco.toUtf8();
    const QByteArray socket = QFile::encodeName(destino.socket);
    // An empty database name connects with no default schema, and an empty socket uses host and
    // port. CLIENT_MULTI_STATEMENTS lets one Envia carry several ';'-separated statements.
    if (mysql_real_connect(
            mysql_, host.constData(), usuario.constData(), senha.constData(),
            banco.isEmpty() ? nullptr : banco.constData(), static_cast<unsigned int>(destino.porta),
            socket.isEmpty() ? nullptr : socket.constData(), CLIENT_MULTI_STATEMENTS) == nullptr) {
        falhou();
        // After the error is recorded in erro_, the handle is closed and a new one is made.
        // aberta_ stays false, as Fecha left it.
        mysql_close(mysql_);
        mysql_ = mysql_init(nullptr);
        return false;
    }
    aberta_ = true;
    return true;
}

QString LigacaoServidor::Cifra() const {
    const char* cifra = aberta_ ? mysql_get_ssl_cipher(mysql_) : nullptr;
    return cifra ? QString::fromLatin1(cifra) : QString();
}

bool LigacaoServidor::FechadaPeloServidor() const {
    if (!aberta_ || mysql_more_results(mysql_)) {
        return false;  // answers of the last batch still to read are no farewell
    }
    my_socket socket = -1;
    if (mariadb_get_infov(mysql_, MARIADB_CONNECTION_SOCKET, &socket) != 0 || socket < 0) {
        return false;
    }
    // Nothing is owed by the server between statements: anything readable (an error packet, a
    // TLS alert, the end of the stream) is the connection's end.
    char byte = 0;
    // MSG_PEEK leaves any byte for the client library, and MSG_DONTWAIT never blocks. A return of
    // 0 is the end of the stream and 1 is a waiting packet. A -1 with EAGAIN, EWOULDBLOCK or EINTR
    // means nothing is waiting, so the link is alive; any other error counts as closed.
    const ssize_t lidos = recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return lidos >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

bool LigacaoServidor::falhou() {
    erro_.codigo = static_cast<int>(mysql_errno(mysql_));
    erro_.texto = QString::fromUtf8(mysql_error(mysql_));
    return false;
}

// Answers a batch left unread would come before the next batch's: they are read and dropped.
void LigacaoServidor::descartaRestantes() {
    while (mysql_more_results(mysql_) && mysql_next_result(mysql_) == 0) {
        if (MYSQL_RES* r = mysql_store_result(mysql_)) {
            mysql_free_result(r);
        }
    }
}

bool LigacaoServidor::Envia(const QString& lote) {
    atual_ = {};
    erro_ = {};
    if (!aberta_) {
        erro_ = {CR_SERVER_GONE_ERROR, QStringLiteral("not connected")};
        return false;
    }
    // The client protocol takes no new query while results of the last one are pending.
    descartaRestantes();
    const QByteArray texto = lote.toUtf8();
    if (mysql_real_query(mysql_, texto.constData(), static_cast<unsigned long>(texto.size())) !=
        0) {
        return falhou();
    }
    return leAtual();
}

bool LigacaoServidor::Proxima() {
    atual_ = {};
    erro_ = {};
    // The end of the batch and a failure both return false; erro_ tells them apart, with codigo 0
    // at the end, which desfazNoCluster checks.
    if (!aberta_ || !mysql_more_results(mysql_)) {
        return false;
    }
    const int estado = mysql_next_result(mysql_);
    if (estado > 0) {
        return falhou();
    }
    return estado == 0 && leAtual();
}

bool LigacaoServidor::leAtual() {
    MYSQL_RES* r = mysql_store_result(mysql_);
    if (r == nullptr) {
        if (mysql_field_count(mysql_) != 0) {
            return falhou();  // rows the server began to send and did not finish
        }
        // With no columns expected, this was a write or a command. Its affected count and any
        // generated key are kept; an insert id of 0 leaves ultimaChave null.
        atual_.afetadas = static_cast<qint64>(mysql_affected_rows(mysql_));
        if (const my_ulonglong chave = mysql_insert_id(mysql_)) {
            atual_.ultimaChave = QVariant(static_cast<qulonglong>(chave));
        }
        return true;
    }
    const unsigned int colunas = mysql_num_fields(r);
    const MYSQL_FIELD* campos = mysql_fetch_fields(r);
    for (unsigned int i = 0; i < colunas; ++i) {
        atual_.nomes << QString::fromUtf8(campos[i].name, campos[i].name_length);
        atual_.tipos.push_back(tipoDaColuna(campos[i]));
    }
    atual_.linhas.reserve(static_cast<size_t>(mysql_num_rows(r)));
    while (MYSQL_ROW linha = mysql_fetch_row(r)) {
        // Lengths are needed because a binary value may hold zero bytes that would end a C string.
        const unsigned long* tamanhos = mysql_fetch_lengths(r);
        std::vector<QVariant> valores;
        valores.reserve(colunas);
        for (unsigned int i = 0; i < colunas; ++i) {
            valores.push_back(valor(campos[i], atual_.tipos[i], linha[i], tamanhos[i]));
        }
        atual_.linhas.push_back(std::move(valores));
    }
    // For a result set, afetadas is the row count; notaEscrita tells this apart from a write by
    // nomes not being empty.
    atual_.afetadas = static_cast<qint64>(atual_.linhas.size());
    mysql_free_result(r);
    return true;
}

QByteArray LigacaoServidor::Escapa(const QByteArray& bytes) const {
    // The client library needs room for every byte doubled plus a terminator. Escaping follows the
    // connection's charset, so it needs the handle, and the buffer is then cut to the returned
    // length.
    QByteArray escrito(bytes.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long tamanho = mysql_real_escape_string(
        mysql_, escrito.data(), bytes.constData(), static_cast<unsigned long>(bytes.size()));
    escrito.truncate(static_cast<qsizetype>(tamanho));
    return escrito;
}
