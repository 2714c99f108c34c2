/*
 * Test database support. ServidorTeste reads, once per process, where the test server runs and its
 * root password. BancoTeste creates a uniquely named database with the schema for each test and
 * drops it in the destructor. It also offers helpers to run scripts, read a single value, and kill
 * or cut the connection at chosen points so reconnect paths can be tested.
 */
#include "banco_teste.h"

#include "servidor/erro_banco.h"
#include "servidor/script_sql.h"

#include "servidor/query.h"

#include <gtest/gtest.h>
#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

namespace {

// A missing file throws rather than yielding empty SQL; surrounding whitespace is trimmed.
QString leArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + caminho.toStdString());
    }
    return QString::fromUtf8(f.readAll()).trimmed();
}

// Turns ErroBanco into std::runtime_error carrying the message, the server's original text and the
// statement.
void executaDireto(Conexao& conexao, const QString& sql) {
    try {
        conexao.ExecutaTexto(sql);
    } catch (const ErroBanco& e) {
        throw std::runtime_error(
            (e.Mensagem() + u' ' + e.Original() + QStringLiteral(" in: ") + sql).toStdString());
    }
}

// Counts databases in this process so each name is unique.
QAtomicInt contador;

}  // namespace

// PDV_SOURCE_DIR is a build macro holding the source tree's path.
QString CaminhoFonte(const QString& relativo) {
    return QStringLiteral(PDV_SOURCE_DIR) + u'/' + relativo;
}

// The static is set on the first call; if that throws, the next call tries again.
const ServidorTeste& ServidorTeste::Atual() {
    static const ServidorTeste servidor = [] {
        ServidorTeste s;
        s.pasta = qEnvironmentVariable("PDV_TEST_DB_DIR");
        if (s.pasta.isEmpty()) {
            throw std::runtime_error("PDV_TEST_DB_DIR is not set: run the tests through ctest");
        }
        s.porta = leArquivo(s.pasta + QStringLiteral("/port")).toInt();
        s.socket = s.pasta + QStringLiteral("/mysqld.sock");
        s.senhaRoot = leArquivo(s.pasta + QStringLiteral("/senha"));
        return s;
    }();
    return servidor;
}

void ServidorTeste::Configura(Conexao& conexao, const QString& banco) const {
    conexao.Server = porSocket ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1");
    conexao.Socket = porSocket ? socket : QString();
    conexao.Port = porta;
    conexao.Username = QStringLiteral("root");
    conexao.Password = senhaRoot;
    conexao.Database = banco;
}

BancoTeste::BancoTeste() : BancoTeste(ServidorTeste::Atual()) {}

// Names are t_<pid>_<count>, e.g. t_4321_0 then t_4321_1, so parallel test processes never share
// one.
BancoTeste::BancoTeste(const ServidorTeste& servidor)
    : servidor_(servidor),
      nome_(QStringLiteral("t_%1_%2")
                .arg(QCoreApplication::applicationPid())
                .arg(contador.fetchAndAddRelaxed(1))),
      conexao_(std::make_unique<Conexao>()) {
    // Connects with no database because the test's own does not exist yet.
    servidor.Configura(*conexao_, QString());
    conexao_->Connect();
    executaDireto(*conexao_, QStringLiteral("DROP DATABASE IF EXISTS ") + nome_);
    executaDireto(*conexao_, QStringLiteral("CREATE DATABASE ") + nome_ +
                                 QStringLiteral(" CHARACTER SET utf8mb4"));
    executaDireto(*conexao_, QStringLiteral("USE ") + nome_);
    // Reconnects with Database set, so every later reconnect lands in the test database.
    conexao_->Disconnect();
    conexao_->Database = nome_;
    conexao_->Connect();
    ExecutaArquivo(CaminhoFonte(QStringLiteral("db/schema.sql")));
}

BancoTeste::~BancoTeste() {
    const QString apaga = QStringLiteral("DROP DATABASE IF EXISTS ") + nome_;
    // The test's hooks may refer to what the test has already let go.
    conexao_->AoExecutar = nullptr;
    conexao_->AposConfirmar = nullptr;
    conexao_->AoReconectar = nullptr;
    conexao_->BeforeConnect = nullptr;
    conexao_->AfterConnect = nullptr;
    try {
        if (!conexao_->Connected()) {
            conexao_->Connect();
        }
        try {
            executaDireto(*conexao_, apaga);
        } catch (const std::exception&) {
            conexao_->Connect();  // a connection the test's server restart left dead
            executaDireto(*conexao_, apaga);
        }
    } catch (const std::exception& e) {
        // A destructor must not throw, so a failed drop is reported as a test failure.
        ADD_FAILURE() << "could not drop the test database: " << e.what();
    }
}

// Splits the text into single statements and runs each on its own.
void BancoTeste::ExecutaScript(const QString& texto) {
    for (const QString& comando : ScriptSql::Comandos(texto)) {
        executaDireto(*conexao_, comando);
    }
}

// Customer 1 is the consumer, and branch 1's parameters point to it before the caller's script
// runs.
void BancoTeste::CriaFilialComConsumidor(const QString& texto) {
    ExecutaScript(
        "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
        "insert into cadparametos (codfilial, CodCliConsumidor, CodProdNFe) values (1, 1, 'N');\n" +
        texto);
}

// Newlines keep the preamble and the file's last statement apart.
void BancoTeste::ExecutaArquivo(const QString& caminho, const QString& preambulo) {
    ExecutaScript(preambulo + u'\n' + leArquivo(caminho) + u'\n');
}

// The demo script reads its AES key from @chave_aes, set first.
void BancoTeste::CarregaDemo(const QString& chaveAES) {
    ExecutaArquivo(CaminhoFonte(QStringLiteral("db/demo.sql")),
                   QStringLiteral("SET @chave_aes = '%1';").arg(chaveAES));
}

// The kill runs from a second connection, created once and kept. The id is the main connection's
// own.
void BancoTeste::MataConexao() {
    const QString id = Valor(QStringLiteral("select connection_id()"));
    if (!outra_) {
        outra_ = std::make_unique<Conexao>();
        servidor_.Configura(*outra_, nome_);
        outra_->Connect();
    }
    Query mata(*outra_);
    mata.SQL << QStringLiteral("kill ") + id;
    mata.ExecSQL();
}

// Kills the connection before each of the next `vezes` statements that start with `inicio`. The
// returned flag turns true on the first kill.
std::shared_ptr<bool> BancoTeste::MataConexaoAntesDe(const QString& inicio, int vezes) {
    auto feito = std::make_shared<bool>(false);
    auto restam = std::make_shared<int>(vezes);
    conexao_->AoExecutar = [this, inicio, feito, restam](const QString& texto) {
        if (*restam > 0 && texto.startsWith(inicio)) {
            --*restam;
            *feito = true;
            MataConexao();
        }
    };
    return feito;
}

// First column of the first row; empty when the query returns no rows.
QString BancoTeste::Valor(const QString& sql) {
    Query q(*conexao_);
    q.SQL << sql;
    q.Open();
    if (q.IsEmpty()) {
        return QString();
    }
    return q.FieldByName(q.NomesCampos().first()).AsString();
}

// The hook clears itself before throwing, so only the next call fails, with code 2013 and the
// connection's no-connection message.
void BancoTeste::CortaRespostaDoProximoCommit() {
    Conexao& c = conexao();
    c.AposConfirmar = [&c] {
        c.AposConfirmar = nullptr;
        throw ErroBanco(c.MensagemSemConexao(), 2013);
    };
}
