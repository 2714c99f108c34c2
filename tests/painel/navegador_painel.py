#!/usr/bin/python3
"""A phone's browser on the dashboard: Debian's headless Chromium, trusting the shop's authority
(imported into its own NSS database, no certificate error ignored), opens the login page over
HTTPS, logs in as a person types, and reads the Hoje page once it drew the day.

Arguments: base URL, the authority's PEM, login, password, a work folder, and optionally a folder
where pictures of the four pages at a phone's width are saved. Prints what the page shows as JSON
(total, sales, bars of the chart) and exits 0; anything else exits 1 with the reason."""
import json
import os
import shutil
import subprocess
import sys
import time
import urllib.request

import websocket

base, ca, usuario, senha, pasta = sys.argv[1:6]
fotos = sys.argv[6] if len(sys.argv) > 6 else ""

casa = os.path.join(pasta, "casa")
nss = os.path.join(casa, ".pki", "nssdb")
os.makedirs(nss, exist_ok=True)
subprocess.run(["certutil", "-N", "--empty-password", "-d", "sql:" + nss], check=True)
subprocess.run(["certutil", "-d", "sql:" + nss, "-A", "-t", "C,,", "-n", "loja", "-i", ca],
               check=True)

porta = 9300 + os.getpid() % 500
ambiente = dict(os.environ, HOME=casa, LANGUAGE="pt_BR")
navegador = subprocess.Popen(
    ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
     "--user-data-dir=" + os.path.join(pasta, "perfil"), "--remote-debugging-port=%d" % porta,
     "--window-size=390,844", "--lang=pt-BR", "about:blank"],
    env=ambiente, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def falha(texto):
    print(texto, file=sys.stderr)
    navegador.kill()
    sys.exit(1)


try:
    alvo = None
    for _ in range(150):
        try:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % porta, timeout=1) as r:
                alvo = next(t for t in json.load(r) if t["type"] == "page")
            break
        except Exception:
            time.sleep(0.1)
    if not alvo:
        falha("o Chromium não abriu")
    ws = websocket.create_connection(alvo["webSocketDebuggerUrl"], timeout=20)
    proximo = [0]

    def chama(metodo, **parametros):
        proximo[0] += 1
        ws.send(json.dumps({"id": proximo[0], "method": metodo, "params": parametros}))
        while True:
            m = json.loads(ws.recv())
            if m.get("id") == proximo[0]:
                if "error" in m:
                    falha("%s: %s" % (metodo, m["error"]))
                return m.get("result", {})

    def avalia(expressao):
        r = chama("Runtime.evaluate", expression=expressao, returnByValue=True, awaitPromise=True)
        return r.get("result", {}).get("value")

    def espera(expressao, segundos=15):
        fim = time.time() + segundos
        while time.time() < fim:
            valor = avalia(expressao)
            if valor:
                return valor
            time.sleep(0.2)
        falha("não apareceu: %s\n%s" % (expressao, avalia("document.body && document.body.innerText")))

    chama("Page.enable")
    chama("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=2,
          mobile=True)
    chama("Page.navigate", url=base + "/")
    espera("location.pathname === '/entrar' && document.readyState === 'complete'")
    if fotos:
        with open(os.path.join(fotos, "painel-entrar.png"), "wb") as f:
            import base64
            f.write(base64.b64decode(chama("Page.captureScreenshot")["data"]))
    avalia("""(() => {
      document.querySelector('input[name=usuario]').value = %s;
      document.querySelector('input[name=senha]').value = %s;
      document.querySelector('form').submit(); return true; })()""" % (json.dumps(usuario),
                                                                         json.dumps(senha)))
    espera("location.pathname === '/' && document.querySelector('#total') !== null")
    resultado = {
        "total": avalia("document.querySelector('#total b').textContent"),
        "vendas": avalia("document.querySelectorAll('.numero b')[1].textContent"),
        "barras": avalia("[...document.querySelectorAll('svg.grafico rect.barra')]"
                         ".filter(r => Number(r.getAttribute('height')) > 0).length"),
        "texto": avalia("document.body.innerText"),
        "cookie_visivel": avalia("document.cookie"),
    }
    if fotos:
        import base64
        for vista, caminho in [("hoje", "/"), ("dias", "/dias"), ("produtos", "/produtos"),
                               ("fechamentos", "/fechamentos")]:
            chama("Page.navigate", url=base + caminho)
            espera("document.readyState === 'complete' && "
                   "document.querySelector('#conteudo section') !== null")
            altura = avalia("document.documentElement.scrollHeight")
            foto = chama("Page.captureScreenshot", captureBeyondViewport=True,
                         clip={"x": 0, "y": 0, "width": 390, "height": min(altura, 2400), "scale": 1})
            with open(os.path.join(fotos, "painel-%s.png" % vista), "wb") as f:
                f.write(base64.b64decode(foto["data"]))
    print(json.dumps(resultado, ensure_ascii=False))
    ws.close()
finally:
    navegador.kill()
    navegador.wait()
    shutil.rmtree(os.path.join(pasta, "perfil"), ignore_errors=True)
