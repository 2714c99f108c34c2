-- A small demonstration shop: a mini-market with a bakery scale, a few customers and users.
-- Loaded once into a fresh database built from schema.sql. The loader sets @chave_aes to the
-- four-digit key under which the register encrypts passwords.
-- Statements end with ";" at the end of a line.

CREATE FUNCTION demo_ean13(base CHAR(12)) RETURNS CHAR(13) DETERMINISTIC
  RETURN CONCAT(base, MOD(10 - MOD(
      SUBSTR(base, 1, 1) + SUBSTR(base, 3, 1) + SUBSTR(base, 5, 1)
    + SUBSTR(base, 7, 1) + SUBSTR(base, 9, 1) + SUBSTR(base, 11, 1)
    + 3 * (SUBSTR(base, 2, 1) + SUBSTR(base, 4, 1) + SUBSTR(base, 6, 1)
         + SUBSTR(base, 8, 1) + SUBSTR(base, 10, 1) + SUBSTR(base, 12, 1)), 10), 10));

INSERT INTO cadempresa (razaosocial, fantasia, cnpj, ie, endereco, numero, bairro, cidade, uf, cep, tel1)
VALUES ('MERCADINHO LUMIRA LTDA', 'MERCADINHO LUMIRA', '12.345.678/0001-95', '123.456.789.110',
        'RUA DAS ACACIAS', '120', 'CENTRO', 'CAMPINAS', 'SP', '13.010-111', '(19)3232-4545');

INSERT INTO cadparametos (codfilial, nomefilial, CodCliConsumidor, CodProdNFe, MaxDescPed, OrdemDescricao)
VALUES (1, 'LOJA CENTRO', 1, 'N', 10, 'N'),
       (2, 'LOJA BAIRRO', 1, 'R', 0, 'S');

INSERT INTO cadparametros (versao) VALUES ('2.0.14');

INSERT INTO cadperfil (codperfil, descricao) VALUES (1, 'CAIXA'), (2, 'GERENTE');

-- Passwords: CAIXA's is stored encrypted, the others as plain text; JOAO is blocked.
INSERT INTO cadusuario (codusur, login, senha, perfil, status, codcaixa, LiberaPreco)
VALUES (1, 'CAIXA', AES_ENCRYPT('caixa1', @chave_aes), 1, 'S', 'CX-001', 'N'),
       (2, 'MARIA', 'maria22', 1, '', '002', 'N'),
       (3, 'JOAO', 'joao33', 1, 'N', '003', 'N'),
       (4, 'GERENTE', 'ger123', 2, 'S', '001', 'S');

INSERT INTO cadfunc (codfunc, nome, tipovendedor, recebecomissao, ativo)
VALUES (1, 'ANA PAULA SOUZA', 'I', 'S', 'S'),
       (2, 'CARLOS REPRESENTACOES', 'E', 'S', 'S'),
       (3, 'PEDRO HENRIQUE', 'I', 'S', 'N'),
       (4, 'LUCIA (ESTOQUE)', 'I', 'N', 'S');

INSERT INTO cadmoeda (codmoeda, moeda, tipo)
VALUES (1, 'DINHEIRO', 'D'), (2, 'CARTÃO DE CRÉDITO', 'CC'), (3, 'CARTÃO DE DÉBITO', 'CD'),
       (4, 'PIX', 'PX'), (5, 'NOTA PROMISSÓRIA', 'PR'), (6, 'CHEQUE', 'CH'),
       (7, 'PERMUTA', 'PC'), (8, 'BOLETO BANCÁRIO', 'BD');

INSERT INTO cadformapagamento (CodForma, descricao)
VALUES (1, 'A VISTA'), (2, '30 DIAS'), (3, '30/60/90 DIAS');

INSERT INTO cadcliente (codcli, cliente, fantasia, cpf, cnpj, ie, tel1, endereco, numero, complemento,
                        bairro, cidade, uf, cep, codmunicipio, dtnascimento, dtcadastro, usuario)
VALUES (1, 'CONSUMIDOR FINAL', 'CONSUMIDOR', '', '', '', '', '', '', '', '', 'CAMPINAS', 'SP', '', '3509502', NULL, '2024-01-02', 'CAIXA'),
       (2, 'MARIA APARECIDA DOS SANTOS', '', '529.982.247-25', '', '', '(19)99876-5432', 'RUA BARAO DE JAGUARA', '1021', 'APTO 32', 'CENTRO', 'CAMPINAS', 'SP', '13.015-002', '3509502', '1978-04-12', '2024-02-10', 'CAIXA'),
       (3, 'JOSE CARLOS PEREIRA', 'ZE DO PAO', '111.444.777-35', '', '', '(19)98111-2233', 'AV. JOHN BOYD DUNLOP', '3900', '', 'JARDIM IPAUSSURAMA', 'CAMPINAS', 'SP', '13.060-803', '3509502', '1965-11-30', '2024-03-05', 'CAIXA'),
       (4, 'PADARIA BOM GOSTO LTDA', 'PADARIA BOM GOSTO', '', '11.222.333/0001-81', '244.123.456.119', '(19)3241-9876', 'RUA DR. QUIRINO', '515', 'LOJA 2', 'CENTRO', 'CAMPINAS', 'SP', '13.015-081', '3509502', NULL, '2024-03-20', 'GERENTE'),
       (5, 'ANA BEATRIZ LIMA', '', '390.533.447-05', '', '', '(19)99123-0001', 'RUA MARIA MONTEIRO', '88', '', 'CAMBUI', 'CAMPINAS', 'SP', '13.025-151', '3509502', '1990-07-01', '2024-05-11', 'MARIA'),
       (6, 'CONSTRUTORA ALVORADA S/A', 'ALVORADA', '', '45.997.418/0001-53', '', '(19)3255-1000', 'AV. NORTE SUL', '2000', 'SALA 4', 'CAMBUI', 'CAMPINAS', 'SP', '13.025-320', '3509502', NULL, '2024-06-01', 'GERENTE');

-- An exchange credit without customer, ready to use; one already spent (at the back office, in no
-- sale of this demo); one of a customer.
INSERT INTO credcli (CodCred, valor, CodCli, SemCliente, NumPedOrig, NumPedDest, DtBaixaCredito, UsuarioBaixaCredito, CodUsuarioBaixaCredito, dtlancamento)
VALUES (1, -25.00, NULL, 'S', 0, NULL, NULL, NULL, NULL, '2026-11-28'),
       (2, -40.00, 0, 'S', 0, NULL, '2026-12-01', 'CAIXA', 1, '2026-11-20'),
       (3, 15.90, 2, 'N', 0, NULL, NULL, NULL, NULL, '2026-12-02');

INSERT INTO cadmarcas (codmarca, marca)
VALUES (1, 'CAMIL'), (2, 'UNIAO'), (3, 'NESTLE'), (4, 'COCA-COLA'), (5, 'YPE'), (6, 'PILAO'),
       (7, 'SADIA'), (8, 'ITAMBE'), (9, 'OMO'), (10, 'COLGATE'), (11, 'TRAMONTINA'), (12, 'HONDA');

-- Named products, codes 1 to 40.
INSERT INTO cadprod (codprod, descricao, und, punit, prvarejo, vlmenorpreco, pcusto, qtestoque, quota, ean13, referencia, CodMarca, percomis, perComissExt, UnCompra, QtEmbCompra)
VALUES
 (1, 'ARROZ AGULHINHA TIPO 1 5KG', 'UN', 27.90, 27.90, 26.50, 19.80, 120, 120, demo_ean13('789600000001'), 'ARZ5', 1, 1, 2, 'FD', 6),
 (2, 'REFRIGERANTE COLA 2L', 'UN', 9.99, 9.99, 0, 5.60, 300, 300, demo_ean13('789600000002'), 'REF2L', 4, 1, 2, 'FD', 6),
 (3, 'ACUCAR REFINADO 1KG', 'UN', 4.79, 4.79, 0, 3.10, 200, 200, demo_ean13('789600000003'), 'ACR1', 2, 1, 2, 'FD', 10),
 (4, 'CAFE TORRADO E MOIDO 500G', 'UN', 18.49, 18.49, 17.90, 12.40, 150, 150, demo_ean13('789600000004'), 'CAF500', 6, 1, 2, 'CX', 20),
 (5, 'LEITE UHT INTEGRAL 1L', 'UN', 5.49, 5.49, 0, 3.90, 480, 480, demo_ean13('789600000005'), 'LTI1', 8, 1, 2, 'CX', 12),
 (6, 'DETERGENTE LIQUIDO NEUTRO 500ML', 'UN', 2.99, 2.99, 0, 1.55, 240, 240, demo_ean13('789600000006'), 'DET500', 5, 1, 2, 'CX', 24),
 (7, 'SABAO EM PO 1,6KG', 'UN', 24.90, 24.90, 0, 16.70, 60, 60, demo_ean13('789600000007'), 'SPO16', 9, 1, 2, 'CX', 9),
 (8, 'CREME DENTAL 90G', 'UN', 4.39, 4.39, 0, 2.40, 144, 144, demo_ean13('789600000008'), 'CDT90', 10, 1, 2, 'CX', 72),
 (9, 'LEITE CONDENSADO 395G', 'UN', 6.89, 6.89, 0, 4.45, 96, 96, demo_ean13('789600000009'), 'LCD395', 3, 1, 2, 'CX', 27),
 (10, 'FEIJAO CARIOCA TIPO 1 1KG', 'UN', 8.99, 8.99, 0, 6.20, 180, 180, demo_ean13('789600000010'), 'FJC1', 1, 1, 2, 'FD', 10),
 (11, 'SALSICHA HOT DOG KG', 'KG', 13.90, 13.90, 0, 9.10, 35.5, 35.5, demo_ean13('789600000011'), 'SALKG', 7, 1, 2, 'CX', 5),
 (12, 'JOGO DE FACAS INOX 6 PECAS', 'JG', 89.90, 89.90, 0, 52.00, 12, 12, demo_ean13('789600000012'), 'TRM6PC', 11, 3, 5, 'CX', 6),
 (13, 'ACHOCOLATADO EM PO 400G', 'UN', 7.99, 7.99, 0, 5.10, 88, 88, demo_ean13('789600000013'), 'ACH400', 3, 1, 2, 'CX', 24),
 (14, 'AGUA SANITARIA 2L', 'UN', 6.49, 6.49, 0, 3.80, 70, 70, demo_ean13('789600000014'), 'AGS2L', 5, 1, 2, 'CX', 6),
 (15, 'OLEO DE SOJA 900ML', 'UN', 7.49, 7.49, 0, 5.60, 200, 200, demo_ean13('789600000015'), 'OLS900', NULL, 1, 2, 'CX', 20),
 (16, 'MACARRAO ESPAGUETE 500G', 'UN', 4.29, 4.29, 0, 2.70, 160, 160, demo_ean13('789600000016'), 'MAC500', NULL, 1, 2, 'FD', 20),
 (17, 'PAPEL HIGIENICO FOLHA DUPLA 12 ROLOS', 'PCT', 21.90, 21.90, 0, 14.30, 45, 45, demo_ean13('789600000017'), 'PH12', NULL, 1, 2, 'FD', 4),
 (18, 'ESPONJA DUPLA FACE', 'UN', 1.99, 1.99, 0, 0.85, 300, 300, demo_ean13('789600000018'), 'ESP1', NULL, 1, 2, 'PCT', 60),
 (19, 'CERVEJA PILSEN LATA 350ML', 'UN', 3.79, 3.79, 0, 2.45, 600, 600, demo_ean13('789600000019'), 'CRV350', NULL, 1, 2, 'FD', 12),
 (20, 'MOLHO DE TOMATE SACHE 340G', 'UN', 2.49, 2.49, 0, 1.40, 150, 150, demo_ean13('789600000020'), '20', NULL, 1, 2, 'CX', 24),
 (21, 'BISCOITO RECHEADO CHOCOLATE 140G', 'UN', 2.89, 2.89, 0, 1.60, 220, 220, demo_ean13('789600000021'), 'BRC140', 3, 1, 2, 'CX', 48),
 (22, 'IOGURTE MORANGO 170G', 'UN', 3.49, 3.49, 0, 2.10, 60, 60, demo_ean13('789600000022'), 'IOG170', 8, 1, 2, 'CX', 24),
 (23, 'MARGARINA COM SAL 500G', 'UN', 8.49, 8.49, 0, 5.70, 75, 75, demo_ean13('789600000023'), 'MRG500', 7, 1, 2, 'CX', 12),
 (24, 'SAL REFINADO IODADO 1KG', 'UN', 2.19, 2.19, 0, 1.05, 140, 140, demo_ean13('789600000024'), 'SAL1', 2, 1, 2, 'FD', 10),
 (25, 'FARINHA DE TRIGO 1KG', 'UN', 5.29, 5.29, 0, 3.40, 130, 130, demo_ean13('789600000025'), 'FTR1', 2, 1, 2, 'FD', 10),
 (26, 'VELA BRANCA 8 UNIDADES', 'PCT', 6.90, 6.90, 0, 3.50, 0, 0, demo_ean13('789600000026'), 'VEL8', NULL, 1, 2, 'CX', 12),
 (27, 'PANELA DE PRESSAO 4,5L', 'UN', 159.90, 159.90, 149.90, 98.00, 8, 8, demo_ean13('789600000027'), 'TRMPP45', 11, 3, 5, 'CX', 4),
 (28, 'PILHA ALCALINA AA C/4', 'CT', 19.90, 19.90, 0, 11.20, 40, 40, demo_ean13('789600000028'), 'PLAA4', NULL, 2, 4, 'CX', 12),
 (29, 'CARVAO VEGETAL 3KG', 'SC', 17.90, 17.90, 0, 10.50, 25, 25, demo_ean13('789600000029'), 'CRV3KG', NULL, 1, 2, 'SC', 1),
 (30, 'GUARDANAPO DE PAPEL 50 UN', 'PCT', 3.29, 3.29, 0, 1.70, 90, 90, NULL, 'GDN50', NULL, 1, 2, 'FD', 24);

-- A vehicle: its chassis number stands for the reference on the documents.
INSERT INTO cadprod (codprod, descricao, und, punit, prvarejo, pcusto, qtestoque, quota, ean13, referencia, CodMarca, Veiculo, ZKchassi, percomis, perComissExt, UnCompra, QtEmbCompra)
VALUES (31, 'MOTOCICLETA CG 160 FAN 0KM', 'UN', 15990.00, 15990.00, 13200.00, 2, 2, NULL, 'CG160FAN', 12, 'S', '9C2KC2200PR004251', 1, 1, 'UN', 1);

-- A deleted and a discontinued product: neither is found by the lookup of active products.
INSERT INTO cadprod (codprod, descricao, und, punit, prvarejo, pcusto, qtestoque, quota, ean13, referencia, Excluido, foradelinha)
VALUES (32, 'FERMENTO QUIMICO 100G (EXCLUIDO)', 'UN', 3.50, 3.50, 1.90, 10, 10, demo_ean13('789600000032'), 'FRM100', 'S', 'N'),
       (33, 'FITA DE VIDEO VHS 120MIN (FORA DE LINHA)', 'UN', 9.90, 9.90, 4.00, 3, 3, demo_ean13('789600000033'), 'VHS120', 'N', 'S'),
       (34, 'BRINDE SEM PRECO', 'UN', 0, 0, 0, 50, 50, demo_ean13('789600000034'), 'BRINDE', 'N', 'N');

-- Weighed at the bakery and deli scale: four-digit codes printed on the in-store labels.
INSERT INTO cadprod (codprod, descricao, und, punit, prvarejo, pcusto, qtestoque, quota, referencia, percomis, perComissExt)
VALUES (1001, 'PAO FRANCES KG', 'KG', 16.90, 16.90, 7.50, 80, 80, 'PAOFR', 1, 2),
       (1002, 'QUEIJO MUSSARELA FATIADO KG', 'KG', 49.90, 49.90, 33.00, 20, 20, 'MUSKG', 1, 2),
       (1003, 'PRESUNTO COZIDO FATIADO KG', 'KG', 39.90, 39.90, 26.00, 18, 18, 'PRSKG', 1, 2),
       (1004, 'BOLO DE CENOURA KG', 'KG', 32.00, 32.00, 14.00, 6, 6, 'BOLCEN', 1, 2),
       (1005, 'BANANA PRATA KG', 'KG', 6.98, 6.98, 3.90, 60, 60, 'BANPR', 1, 2);

-- The rest of the shelves: generated names and valid EAN-13 codes, codes 101 to 400.
INSERT INTO cadprod (codprod, descricao, und, punit, prvarejo, pcusto, qtestoque, quota, ean13, referencia, CodMarca, percomis, perComissExt, UnCompra, QtEmbCompra)
SELECT 100 + seq,
       CONCAT(ELT(1 + MOD(seq, 15), 'BISCOITO', 'SUCO', 'SABONETE', 'SHAMPOO', 'TEMPERO', 'CHA',
                  'GELATINA', 'ATUM', 'SARDINHA', 'MILHO VERDE', 'ERVILHA', 'AMACIANTE', 'DESINFETANTE',
                  'ESCOVA DENTAL', 'FRALDA'),
              ' ', ELT(1 + MOD(seq DIV 15, 10), 'TRADICIONAL', 'LIGHT', 'ZERO', 'PREMIUM', 'INTEGRAL',
                  'LIMAO', 'MORANGO', 'LAVANDA', 'ORIGINAL', 'FAMILIA'),
              ' ', ELT(1 + MOD(seq DIV 150, 2), '200G', '1L')),
       'UN',
       ROUND(1.49 + MOD(seq * 37, 2400) / 100, 2),
       ROUND(1.49 + MOD(seq * 37, 2400) / 100, 2),
       ROUND((1.49 + MOD(seq * 37, 2400) / 100) * 0.62, 2),
       MOD(seq * 13, 150),
       MOD(seq * 13, 150),
       demo_ean13(CONCAT('78910', LPAD(seq, 7, '0'))),
       CONCAT('R', LPAD(seq, 4, '0')),
       1 + MOD(seq, 11),
       1, 2, 'CX', 12
FROM seq_1_to_300;

-- Further barcodes: the old packaging of a few products, and every tenth generated product.
INSERT INTO codbarras (codprod, codbarras)
VALUES (2, demo_ean13('789000000222')), (5, demo_ean13('789000000555')), (19, '17896000000192');
INSERT INTO codbarras (codprod, codbarras)
SELECT 100 + seq, demo_ean13(CONCAT('78920', LPAD(seq, 7, '0'))) FROM seq_10_to_300_step_10;

-- Quantity prices.
INSERT INTO PrecoQtde (codprod, qtde, preco)
VALUES (2, 6, 8.99), (2, 12, 8.49), (19, 12, 3.29), (5, 12, 4.99), (101, 10, 1.79);

DROP FUNCTION demo_ean13;
