-- The shop database as the back-office creates it (the register never creates tables).
-- The columns RecebeCaixa (cadparametros) and vlPedido, vlDesconto, percDesconto, vlEntrega,
-- vlLiquido and NumNota (liberacaopreco), and the register's own table entregacontingencia, are
-- missing on purpose: the register adds them after every connection.
-- Statements end with ";" at the end of a line; the loaders of the scripts and tests rely on it.

-- Sales

CREATE TABLE pedido (
  numped INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  dtpedido DATE NULL,
  hrpedido TIME NULL,
  codcli INT NULL,
  codfunc INT NOT NULL DEFAULT 0,
  codmoeda INT NOT NULL DEFAULT 0,
  vltotal DOUBLE NOT NULL DEFAULT 0,
  vlliquido DOUBLE NOT NULL DEFAULT 0,
  vldesconto DOUBLE NOT NULL DEFAULT 0,
  VlTroco DOUBLE NOT NULL DEFAULT 0,
  TaxEntrega DOUBLE NOT NULL DEFAULT 0,
  dtfatura DATE NULL,
  Estatistica CHAR(1) NULL,
  dtcancel DATE NULL,
  vlcomissao DOUBLE NOT NULL DEFAULT 0,
  vlcusto DOUBLE NOT NULL DEFAULT 0,
  vlpcustovenda DOUBLE NOT NULL DEFAULT 0,
  vlpcustovendareal DOUBLE NOT NULL DEFAULT 0,
  perlucro DOUBLE NOT NULL DEFAULT 0,
  perlucroreal DOUBLE NOT NULL DEFAULT 0,
  CodForma INT NULL,
  obs1 VARCHAR(255) NULL,
  obs2 VARCHAR(255) NULL,
  dtprevisao DATE NULL,
  indice DOUBLE NULL,
  tipopedido VARCHAR(10) NULL,
  faturado CHAR(1) NULL,
  ModFrete VARCHAR(2) NULL,
  qtvolume DOUBLE NULL,
  KEY pedido_dtpedido (dtpedido),
  KEY pedido_codcli (codcli)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE pedidoitens (
  coditem INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  numped INT NOT NULL,
  numitem INT NULL,
  codprod INT NOT NULL,
  codcli INT NULL,
  codfunc INT NOT NULL DEFAULT 0,
  dtpedido DATE NULL,
  qt DOUBLE NOT NULL DEFAULT 0,
  punit DOUBLE NOT NULL DEFAULT 0,
  vlliq DOUBLE NOT NULL DEFAULT 0,
  estatistica CHAR(1) NULL,
  vldesc DOUBLE NOT NULL DEFAULT 0,
  DescGlobal DOUBLE NOT NULL DEFAULT 0,
  perComissao DOUBLE NOT NULL DEFAULT 0,
  vlComissao DOUBLE NOT NULL DEFAULT 0,
  pcusto DOUBLE NOT NULL DEFAULT 0,
  vlcusto DOUBLE NOT NULL DEFAULT 0,
  vllucro DOUBLE NOT NULL DEFAULT 0,
  perlucro DOUBLE NOT NULL DEFAULT 0,
  vllucroreal DOUBLE NOT NULL DEFAULT 0,
  perlucroreal DOUBLE NOT NULL DEFAULT 0,
  dimensao VARCHAR(50) NULL,
  CorImpressao VARCHAR(30) NULL,
  DescCompl VARCHAR(255) NULL,
  altura DOUBLE NULL,
  largura DOUBLE NULL,
  promocao CHAR(1) NULL,
  KEY pedidoitens_numped (numped),
  KEY pedidoitens_codprod (codprod)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Products

CREATE TABLE cadmarcas (
  codmarca INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  marca VARCHAR(60) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadprod (
  codprod INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  descricao VARCHAR(100) NULL,
  und VARCHAR(5) NULL,
  punit DOUBLE NOT NULL DEFAULT 0,
  prvarejo DOUBLE NOT NULL DEFAULT 0,
  vlmenorpreco DOUBLE NOT NULL DEFAULT 0,
  pcusto DOUBLE NULL DEFAULT 0,
  qtestoque DOUBLE NOT NULL DEFAULT 0,
  quota DOUBLE NOT NULL DEFAULT 0,
  ean13 VARCHAR(20) NULL,
  referencia VARCHAR(30) NULL,
  CodMarca INT NULL,
  Excluido CHAR(1) NOT NULL DEFAULT 'N',
  foradelinha CHAR(1) NOT NULL DEFAULT 'N',
  percomis DOUBLE NOT NULL DEFAULT 0,
  perComissExt DOUBLE NOT NULL DEFAULT 0,
  UnCompra VARCHAR(5) NULL,
  QtEmbCompra DOUBLE NULL,
  Veiculo CHAR(1) NOT NULL DEFAULT 'N',
  ZKchassi VARCHAR(30) NULL,
  indbanho DOUBLE NULL,
  indouro DOUBLE NULL,
  indmaodeobra DOUBLE NULL,
  KEY cadprod_ean13 (ean13),
  KEY cadprod_referencia (referencia),
  KEY cadprod_descricao (descricao),
  KEY cadprod_busca (descricao, codprod, ean13, Excluido, foradelinha)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE codbarras (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  codprod INT NOT NULL,
  codbarras VARCHAR(30) NOT NULL,
  KEY codbarras_codbarras (codbarras),
  KEY codbarras_codprod (codprod)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE PrecoQtde (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  codprod INT NOT NULL,
  qtde DOUBLE NOT NULL,
  preco DOUBLE NOT NULL,
  KEY precoqtde_codprod (codprod, qtde)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- People

CREATE TABLE cadcliente (
  codcli INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cliente VARCHAR(150) NULL,
  fantasia VARCHAR(150) NULL,
  cpf VARCHAR(14) NULL,
  cnpj VARCHAR(18) NULL,
  ie VARCHAR(20) NULL,
  tel1 VARCHAR(20) NULL,
  tel2 VARCHAR(20) NULL,
  tel3 VARCHAR(20) NULL,
  endereco VARCHAR(100) NULL,
  numero VARCHAR(10) NULL,
  complemento VARCHAR(60) NULL,
  bairro VARCHAR(60) NULL,
  cidade VARCHAR(60) NULL,
  uf CHAR(2) NULL,
  cep VARCHAR(10) NULL,
  codmunicipio VARCHAR(11) NULL,
  dtnascimento DATE NULL,
  contato VARCHAR(60) NULL,
  PontoReferencia VARCHAR(100) NULL,
  dtcadastro DATE NULL,
  usuario VARCHAR(15) NULL,
  codusuario VARCHAR(11) NULL,
  dtultalteracao DATE NULL,
  usualteracao VARCHAR(15) NULL,
  KEY cadcliente_cliente (cliente),
  KEY cadcliente_cpf (cpf),
  KEY cadcliente_tel1 (tel1)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE credcli (
  CodCred INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  valor DOUBLE NOT NULL DEFAULT 0,
  CodCli INT NULL,
  SemCliente CHAR(1) NULL,
  NumPedOrig INT NULL,
  NumPedDest INT NULL,
  DtBaixaCredito DATE NULL,
  UsuarioBaixaCredito VARCHAR(15) NULL,
  CodUsuarioBaixaCredito INT NULL,
  dtlancamento DATE NULL,
  KEY credcli_numpeddest (NumPedDest)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadfunc (
  codfunc INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  nome VARCHAR(60) NULL,
  tipovendedor CHAR(1) NULL,
  recebecomissao CHAR(1) NULL,
  ativo CHAR(1) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadperfil (
  codperfil INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  descricao VARCHAR(40) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- senha holds either AES_ENCRYPT bytes or the plain password; a single-byte character set keeps
-- both storable, and plain passwords compare without regard to case.
CREATE TABLE cadusuario (
  codusur INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  login VARCHAR(15) NOT NULL,
  senha VARCHAR(64) CHARACTER SET latin1 COLLATE latin1_general_ci NULL,
  perfil INT NULL,
  status CHAR(1) NULL,
  codcaixa VARCHAR(10) NULL,
  LiberaPreco CHAR(1) NULL,
  KEY cadusuario_login (login)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Money

CREATE TABLE cadmoeda (
  codmoeda INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  moeda VARCHAR(40) NULL,
  tipo VARCHAR(2) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE contasreceber (
  codconta INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  numped INT NULL,
  codcli INT NULL,
  parcela INT NULL,
  vlliq DOUBLE NOT NULL DEFAULT 0,
  vltotal DOUBLE NOT NULL DEFAULT 0,
  vldesc DOUBLE NOT NULL DEFAULT 0,
  dtfaturamento DATE NULL,
  dtvencimento DATE NULL,
  dtquitacao DATE NULL,
  acertado CHAR(1) NULL,
  moeda INT NULL,
  moedaorig INT NULL,
  lote INT NULL,
  codusur INT NULL,
  nomeusur VARCHAR(60) NULL,
  numerodocumento VARCHAR(40) NULL,
  autorizacao VARCHAR(40) NULL,
  CodVendedor INT NULL,
  codfunc INT NULL,
  codbanco INT NULL,
  codcaixa INT NULL,
  codfilial INT NULL,
  NumPedOrig INT NULL,
  tipo CHAR(1) NULL,
  QtDevolucao INT NOT NULL DEFAULT 0,
  KEY contasreceber_codcli (codcli),
  KEY contasreceber_numped (numped)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadformapag (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  parcela INT NULL,
  dtvencimento DATE NULL,
  numped INT NULL,
  valor DOUBLE NOT NULL DEFAULT 0,
  codmoeda INT NULL,
  txadministrativa DOUBLE NOT NULL DEFAULT 0,
  documento VARCHAR(40) NULL,
  autorizacao VARCHAR(40) NULL,
  codfilial INT NULL,
  KEY cadformapag_numped (numped)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadformapagamento (
  CodForma INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  descricao VARCHAR(60) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Shop and parameters

CREATE TABLE cadparametos (
  codfilial INT NOT NULL PRIMARY KEY,
  nomefilial VARCHAR(60) NULL,
  CodCliConsumidor INT NULL,
  CodProdNFe CHAR(1) NULL,
  MaxDescPed DOUBLE NULL,
  OrdemDescricao CHAR(1) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadparametros (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  versao VARCHAR(20) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadempresa (
  codempresa INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  razaosocial VARCHAR(150) NULL,
  fantasia VARCHAR(150) NULL,
  cnpj VARCHAR(18) NULL,
  ie VARCHAR(20) NULL,
  endereco VARCHAR(100) NULL,
  numero VARCHAR(10) NULL,
  bairro VARCHAR(60) NULL,
  cidade VARCHAR(60) NULL,
  uf CHAR(2) NULL,
  cep VARCHAR(10) NULL,
  tel1 VARCHAR(20) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE liberacaopreco (
  codliberacao INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  codusuario INT NULL,
  usuario VARCHAR(15) NULL,
  data DATE NULL,
  hora TIME NULL,
  codprod INT NULL,
  pvenda DOUBLE NOT NULL DEFAULT 0,
  pliberado DOUBLE NOT NULL DEFAULT 0,
  menorpreco DOUBLE NOT NULL DEFAULT 0,
  numped INT NULL,
  qtde DOUBLE NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- A taxpayer number (CPF or CNPJ) reduced to its digits, so that two written forms compare equal.
CREATE FUNCTION documento(t TEXT) RETURNS TEXT CHARSET utf8mb4 DETERMINISTIC
  RETURN REGEXP_REPLACE(t, '[^0-9]', '');
