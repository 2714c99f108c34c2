// The dashboard's pages: each view reads its part of the API and draws it, again every 30 s.
"use strict";

const SVG = "http://www.w3.org/2000/svg";
const FORMAS = [["dinheiro", "Dinheiro"], ["credito", "Crédito"], ["debito", "Débito"],
  ["pix", "PIX"], ["promissoria", "Promissória"], ["credito_troca", "Crédito de troca"]];

function el(tag, attrs, ...filhos) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) e.setAttribute(k, v);
  for (const f of filhos) e.append(f instanceof Node ? f : document.createTextNode(String(f)));
  return e;
}

function reais(texto) {
  const n = Number(texto);
  return "R$ " + n.toLocaleString("pt-BR", {minimumFractionDigits: 2, maximumFractionDigits: 2});
}

function hora(momento) {
  return momento ? momento.slice(11, 16) : "";
}

function dataBr(dia) {
  return dia.slice(8, 10) + "/" + dia.slice(5, 7) + "/" + dia.slice(0, 4);
}

function secao(titulo, ...filhos) {
  return el("section", {}, el("h2", {}, titulo), ...filhos);
}

// A table of rows; the columns named in `valores` are amounts, aligned right.
function tabela(colunas, linhas, valores) {
  if (!linhas.length) return el("p", {class: "vazio"}, "Nenhum.");
  const t = el("table");
  const rolagem = el("div", {class: "rolagem"}, t);
  t.append(el("tr", {}, ...colunas.map((c, i) => el("th", valores.includes(i) ? {class: "v"} : {}, c))));
  for (const l of linhas) {
    t.append(el("tr", {}, ...l.map((c, i) => {
      const attrs = valores.includes(i) ? {class: "v" + (String(c).includes("-") ? " negativo" : "")} : {};
      return el("td", attrs, c);
    })));
  }
  return rolagem;
}

// Bars of amounts, drawn here (nothing from outside the shop); `link(i)` makes a bar a link.
function grafico(valores, rotulos, titulo, link) {
  const largura = 360, altura = 150, base = 130;
  const maximo = Math.max(...valores.map(Number), 0.01);
  const passo = largura / valores.length;
  const svg = document.createElementNS(SVG, "svg");
  svg.setAttribute("viewBox", `0 0 ${largura + 16} ${altura}`);  // room for the last label
  svg.setAttribute("role", "img");
  svg.setAttribute("aria-label", titulo);
  svg.setAttribute("class", "grafico");
  valores.forEach((v, i) => {
    const h = Math.round((Number(v) / maximo) * (base - 10));
    const r = document.createElementNS(SVG, "rect");
    r.setAttribute("class", "barra");
    r.setAttribute("x", (i * passo + 1).toFixed(1));
    r.setAttribute("y", base - h);
    r.setAttribute("width", Math.max(1, passo - 2).toFixed(1));
    r.setAttribute("height", h);
    const dica = document.createElementNS(SVG, "title");
    dica.textContent = rotulos[i] + ": " + reais(v);
    r.append(dica);
    let alvo = r;
    if (link) {
      alvo = document.createElementNS(SVG, "a");
      alvo.setAttribute("href", link(i));
      alvo.setAttribute("class", "barra-link");
      alvo.append(r);
    }
    svg.append(alvo);
    if (i % Math.ceil(valores.length / 8) === 0) {
      const t = document.createElementNS(SVG, "text");
      t.setAttribute("x", (i * passo + 1).toFixed(1));
      t.setAttribute("y", altura - 5);
      t.textContent = rotulos[i];
      svg.append(t);
    }
  });
  return svg;
}

const vistas = {
  async hoje(dia) {
    const r = await api("/api/resumo?dia=" + dia);
    const partes = [];
    partes.push(secao("Vendas de " + dataBr(r.dia), el("div", {class: "numeros"},
      el("div", {class: "numero", id: "total"}, el("b", {}, reais(r.total)), el("span", {}, "total vendido")),
      el("div", {class: "numero"}, el("b", {}, r.vendas), el("span", {}, "vendas")),
      el("div", {class: "numero"}, el("b", {}, reais(r.ticket_medio)), el("span", {}, "ticket médio")))));
    const formas = FORMAS.map(([k, n]) => [n, reais(r.formas[k] || "0")]);
    for (const [k, v] of Object.entries(r.formas)) {
      if (!FORMAS.some(([c]) => c === k)) formas.push([k, reais(v)]);
    }
    partes.push(el("div", {class: "duas"},
      secao("Por forma de pagamento", tabela(["Forma", "Valor"], formas, [1])),
      secao("Por caixa", tabela(["Caixa", "Vendas", "Total"],
        r.caixas.map(c => [c.caixa === null ? "—" : c.caixa, c.vendas, reais(c.total)]), [1, 2]))));
    partes.push(secao("Vendas por hora", grafico(r.horas, r.horas.map((_, i) => i + "h"), "Vendas por hora")));
    partes.push(secao("Caixas abertos", r.gavetas.length ? el("div", {}, ...r.gavetas.map(g =>
      el("div", {class: "gaveta"}, el("h3", {}, `Caixa ${g.caixa}: ${g.operador}, aberto às ${hora(g.aberto_em)}`),
        tabela(["", "Valor"], [["Fundo de troco", reais(g.fundo)], ["Sangrias", reais(g.sangrias)],
          ["Suprimentos", reais(g.suprimentos)], ["Dinheiro esperado agora", reais(g.dinheiro_esperado)]], [1]))))
      : el("p", {class: "vazio"}, "Nenhum caixa aberto.")));
    partes.push(secao("Vendas retidas (contingência)", tabela(["Venda", "Caixa", "O que foi feito", "Por", "Valor"],
      r.retidas.map(x => [x.provisorio, x.caixa, x.acao + (x.motivo ? " (" + x.motivo + ")" : ""), x.liberado_por, reais(x.valor)]), [4])));
    const c = r.canceladas;
    partes.push(secao(`Cancelamentos: ${c.vendas} venda(s) ${reais(c.valor)}, ${c.itens} item(ns) ${reais(c.valor_itens)}`,
      tabela(["Hora", "O quê", "Caixa", "Quem", "Valor"],
        c.lista.map(x => [hora(x.momento), x.tipo === "venda" ? "venda " + x.pedido : (x.descricao || "item") + " (venda " + x.pedido + ")", x.caixa, x.operador, reais(x.valor)]), [4])));
    partes.push(secao("Descontos liberados: " + reais(r.descontos.valor), tabela(["Hora", "Venda", "Liberado por", "Valor"],
      r.descontos.lista.map(x => [x.hora.slice(0, 5), x.pedido, x.liberado_por, reais(x.valor)]), [3])));
    partes.push(secao("Diferenças de caixa", tabela(["Fechado", "Caixa", "Operador", "Liberado por", "Diferença"],
      r.diferencas.map(x => [hora(x.fechado_em), x.caixa, x.operador, x.liberado_por, reais(x.diferenca)]), [4])));
    return partes;
  },
  async dias(dia) {
    const r = await api("/api/dias?dia=" + dia);
    return [secao("Últimos 30 dias: " + reais(r.total),
      grafico(r.dias.map(d => d.total), r.dias.map(d => d.dia.slice(8, 10) + "/" + d.dia.slice(5, 7)),
        "Total por dia", i => "/?dia=" + r.dias[i].dia),
      tabela(["Dia", "Vendas", "Total"], r.dias.slice().reverse().map(d => {
        const a = el("a", {href: "/?dia=" + d.dia}, dataBr(d.dia));
        return [a, d.vendas, reais(d.total)];
      }), [1, 2]))];
  },
  async produtos(dia) {
    // The chosen day by default; a week or a month on request (a month reads far more rows).
    const dias = [1, 7, 30].includes(Number(new URLSearchParams(location.search).get("periodo")))
      ? Number(new URLSearchParams(location.search).get("periodo")) : 1;
    const inicio = new Date(dia + "T12:00:00");
    inicio.setDate(inicio.getDate() - (dias - 1));
    const r = await api(`/api/produtos?dia=${dia}&inicio=${inicio.toISOString().slice(0, 10)}`);
    const quantidade = p => Number(p.quantidade).toLocaleString("pt-BR", {
      minimumFractionDigits: p.unidade === "kg" ? 3 : 0, maximumFractionDigits: 3});
    const linhas = l => l.map(p => [p.descricao || p.codigo, quantidade(p) + " " + (p.unidade || ""), reais(p.valor)]);
    const periodos = el("p", {class: "vazio"}, ...[[1, "o dia"], [7, "7 dias"], [30, "30 dias"]].flatMap(([n, nome]) =>
      [n === dias ? el("b", {}, nome) : el("a", {href: `/produtos?dia=${dia}&periodo=${n}`}, nome), " "]));
    return [el("p", {class: "vazio"}, `De ${dataBr(r.inicio)} a ${dataBr(r.fim)}`), periodos,
      secao("Mais vendidos por valor", tabela(["Produto", "Quantidade", "Valor"], linhas(r.por_valor), [1, 2])),
      secao("Mais vendidos por quantidade", tabela(["Produto", "Quantidade", "Valor"], linhas(r.por_quantidade), [1, 2]))];
  },
  async fechamentos(dia) {
    const r = await api("/api/fechamentos?dia=" + dia);
    if (!r.fechamentos.length) return [secao("Fechamentos de " + dataBr(r.dia), el("p", {class: "vazio"}, "Nenhum caixa fechado neste dia."))];
    return r.fechamentos.map(f => secao(`Caixa ${f.caixa}: ${hora(f.aberto_em)} às ${hora(f.fechado_em)} (${f.operador})`,
      tabela(["Forma", "Esperado", "Contado", "Diferença"],
        f.linhas.map(l => [l.forma, reais(l.esperado), l.contado === undefined ? "não contado" : reais(l.contado), l.diferenca === undefined ? "" : reais(l.diferenca)]), [1, 2, 3]),
      tabela(["", "Valor"], [["Total esperado (contados)", reais(f.total_esperado)], ["Total contado", reais(f.total_contado)],
        ["Diferença", reais(f.diferenca)], ["Fundo de troco", reais(f.fundo)], ["Sangrias", reais(f.sangrias)],
        ["Suprimentos", reais(f.suprimentos)], ["Fica no caixa", reais(f.fica_no_caixa)],
        ["Vendas", f.vendas], ["Diferença liberada por", f.liberado_por || "—"]], [1])));
  },
};

async function api(caminho) {
  const resposta = await fetch(caminho, {credentials: "same-origin", cache: "no-store"});
  if (resposta.status === 401) {
    location.href = "/entrar";
    throw new Error("sessão encerrada");
  }
  const corpo = await resposta.json();
  if (!resposta.ok) throw new Error(corpo.erro || "falha");
  return corpo;
}

function diaEscolhido() {
  const dado = new URLSearchParams(location.search).get("dia");
  if (dado && /^\d{4}-\d{2}-\d{2}$/.test(dado)) return dado;
  const hoje = new Date();
  hoje.setMinutes(hoje.getMinutes() - hoje.getTimezoneOffset());
  return hoje.toISOString().slice(0, 10);
}

async function carrega() {
  const vista = document.body.dataset.vista;
  const dia = diaEscolhido();
  try {
    const partes = await vistas[vista](dia);
    document.getElementById("conteudo").replaceChildren(...partes);
    document.getElementById("erro").textContent = "";
    document.getElementById("atualizado").textContent = "atualizado às " + new Date().toLocaleTimeString("pt-BR");
  } catch (e) {
    document.getElementById("erro").textContent = "Não foi possível atualizar: " + e.message;
  }
}

document.addEventListener("DOMContentLoaded", () => {
  const vista = document.body.dataset.vista;
  for (const a of document.querySelectorAll("nav a")) {
    if (a.dataset.vista === vista) a.classList.add("ativa");
    if (new URLSearchParams(location.search).has("dia")) a.search = "?dia=" + diaEscolhido();
  }
  const campo = document.getElementById("dia");
  campo.value = diaEscolhido();
  campo.addEventListener("change", () => {
    if (campo.value) location.search = "?dia=" + campo.value;
  });
  carrega();
  setInterval(carrega, 30000);
});
