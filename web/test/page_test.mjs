// The page end to end: served on 127.0.0.1 from here, opened in headless Chromium through
// puppeteer-core, driven through its keyboard and its address, read back through window.vexo,
// the canvas and the page's own text.
//     node page_test.mjs BUILD_WEB_DIR
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import puppeteer from "puppeteer-core";

const root = path.resolve(process.argv[2] || "build-web");
const chromium = process.env.VEXO_CHROMIUM || "/usr/bin/chromium";

// Files the test serves besides the build: a program that is no Intel HEX.
const fixtures = { "/broken.hex": ":10010000ZZ not hex at all\n" };
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".hex": "text/plain" };

const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
  if (name in fixtures) {
    response.writeHead(200, { "Content-Type": "text/plain" });
    response.end(fixtures[name]);
    return;
  }
  const file = path.join(root, name);
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
  fs.createReadStream(file).pipe(response);
});
await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: ["--no-sandbox", "--disable-gpu"],
});

let passed = 0, failed = 0;

function check(name, ok, detail) {
  if (ok) {
    passed++;
    console.log(`ok   ${name}`);
  } else {
    failed++;
    console.log(`FAIL ${name}${detail === undefined ? "" : ": " + detail}`);
  }
}

// Polls the page until what(...args), run there, is truthy, for at most ten seconds; the last
// value either way.
async function until(page, what, ...args) {
  const end = Date.now() + 10000;
  let value;
  while (Date.now() < end) {
    value = await page.evaluate(what, ...args);
    if (value) return value;
    await new Promise(resolve => setTimeout(resolve, 50));
  }
  return value;
}

const lcdText = () => window.vexo.lcdText();
const running = () => window.vexo.running();
const pageMessages = () => document.getElementById("messages").textContent;

async function open(query, context) {
  const page = await (context || browser).newPage();
  page.on("pageerror", error => console.log(`page error: ${error.message}`));
  await page.goto(`${origin}/vexo.html${query}`);
  // Up and running: the first frames drawn, or stopped at the start-up.
  await until(page, () => window.vexo.running() || document.getElementById("state").textContent === "stopped");
  return page;
}

// The colour of canvas pixel (x, y) as "rrggbb".
async function pixel(page, x, y) {
  return page.evaluate((x, y) => {
    const d = document.getElementById("canvas").getContext("2d").getImageData(x, y, 1, 1).data;
    return [d[0], d[1], d[2]].map(c => c.toString(16).padStart(2, "0")).join("");
  }, x, y);
}

async function test(name, body) {
  try {
    await body();
  } catch (error) {
    check(name, false, error.stack || String(error));
  }
}

// Whether the RAM image in the page's storage holds the greeting's text, wherever its records
// break it.
function ramHoldsGreeting() {
  let text = "";
  try { text = new TextDecoder().decode(FS.readFile("/ram/vexo_ram.hex")); } catch (e) { return false; }
  const memory = new Uint8Array(0x10000);
  for (const line of text.split(/\r?\n/)) {
    if (!line.startsWith(":") || line.slice(7, 9) !== "00") continue;
    const count = parseInt(line.slice(1, 3), 16), address = parseInt(line.slice(3, 7), 16);
    for (let i = 0; i < count; i++) memory[address + i] = parseInt(line.slice(9 + 2 * i, 11 + 2 * i), 16);
  }
  return new TextDecoder().decode(memory.slice(0x100, 0x200)).includes("HELLO FROM VEXO!");
}

const greetingRows = "HELLO FROM VEXO!\n\nPRESS ANY KEY\n";

// A program from the address: its text, its picture, then a key on the page's keyboard ends it
// as a window's run ends, with the RAM image kept in the browser for the next visit.
await test("greeting", async () => {
  const context = await browser.createBrowserContext();
  const page = await open("?program=/examples/greeting.hex&start=100", context);
  const text = await until(page, () => window.vexo.lcdText().startsWith("HELLO"));
  check("greeting: LCD text", text && (await page.evaluate(lcdText)).startsWith(greetingRows),
        JSON.stringify(await page.evaluate(lcdText)));
  // The pixels a window shows in its screenshot of the same run (the PC-G850 at the default
  // zoom and contrast): a dot of the first letter lit and the one beside it dark, the blank rows
  // below, the frame round the LCD, an on-screen key's face and legend.
  const expected = [
    { what: "lit dot of H", x: 56, y: 8, colour: "002211" },
    { what: "dark dot inside H", x: 57, y: 10, colour: "aaddbb" },
    { what: "blank row", x: 300, y: 120, colour: "aaddbb" },
    { what: "frame", x: 5, y: 5, colour: "cceebb" },
    { what: "key face", x: 560, y: 60, colour: "b09030" },
    { what: "key legend", x: 600, y: 20, colour: "ffffff" },
  ];
  for (const e of expected) {
    const got = await pixel(page, e.x, e.y);
    check(`greeting: ${e.what} at ${e.x},${e.y}`, got === e.colour, `${got}, expected ${e.colour}`);
  }
  check("greeting: running before the key", await page.evaluate(running));
  await page.focus("#canvas");
  await page.keyboard.press("Space", { delay: 100 });
  const ended = await until(page, () => !window.vexo.running());
  check("greeting: a key press ends the program", ended);
  check("greeting: the page says the run ended",
        (await page.$eval("#state", e => e.textContent)) === "the run has ended (status 0)",
        await page.$eval("#state", e => e.textContent));
  await page.evaluate(() => window.vexo.saved());
  check("greeting: RAM image written with the program in it", await page.evaluate(ramHoldsGreeting));
  await page.close();
  // A later visit in the same browser finds it in storage.
  const again = await open("?machine=g850", context);
  check("greeting: RAM image kept between visits", await again.evaluate(ramHoldsGreeting));
  await context.close();
});

// A tab closed while the program still runs keeps the RAM image, as a closed window does.
await test("closed tab", async () => {
  const context = await browser.createBrowserContext();
  const page = await open("?program=/examples/greeting.hex&start=100", context);
  await until(page, () => window.vexo.lcdText().startsWith("HELLO"));
  // Long enough for the page's regular copy to storage.
  await new Promise(resolve => setTimeout(resolve, 4000));
  await page.close();
  const again = await open("?machine=g850", context);
  check("closed tab: RAM image kept", await again.evaluate(ramHoldsGreeting));
  await context.close();
});

// The model, the zoom and a key script from the address; then real key presses through the
// page's keyboard, with the same bindings as a window (letters, digits, Chromium's own code for
// ";"), a key from the page's menu, and RETURN ending the run.
await test("echo", async () => {
  const keys = encodeURIComponent("{wait 5}web{wait 5}");
  const page = await open(`?machine=g815&zoom=3&capslock=capslock&program=/examples/echo.hex&start=100&keys=${keys}`);
  // The PC-G815's window at zoom 3 with its on-screen keys.
  const size = await page.$eval("#canvas", c => `${c.width}x${c.height}`);
  check("echo: canvas of the model at the zoom", size === "714x132", size);
  const scripted = await until(page, () => window.vexo.lcdText().startsWith("web"));
  check("echo: key script from the address typed", scripted, JSON.stringify(await page.evaluate(lcdText)));
  await page.focus("#canvas");
  for (const key of ["a", "1", ";", "Comma"]) {
    await page.keyboard.press(key, { delay: 100 }); // held as a person holds a key
    await new Promise(resolve => setTimeout(resolve, 120));
  }
  const typed = await until(page, () => window.vexo.lcdText().startsWith("weba1;,"));
  check("echo: page keyboard types on the machine", typed, JSON.stringify(await page.evaluate(lcdText)));
  const paren = await page.$eval("#menu", menu => [...menu.options].find(o => o.textContent === "(").value);
  await page.select("#menu", paren);
  const chosen = await until(page, () => window.vexo.lcdText().startsWith("weba1;,("));
  check("echo: the page's menu presses its key", chosen, JSON.stringify(await page.evaluate(lcdText)));
  check("echo: still running", await page.evaluate(running));
  // Bound as the sample file binds it, every press of Caps Lock is one of CAPS, which the echo
  // shows as its mark.
  for (const key of ["CapsLock", "b", "CapsLock", "c"]) {
    await page.keyboard.press(key, { delay: 100 }); // held as a person holds a key
    await new Promise(resolve => setTimeout(resolve, 250));
  }
  const caps = await until(page, () => window.vexo.lcdText().startsWith("weba1;,(\u25c0b\u25c0c"));
  check("echo: each press of Caps Lock is one of CAPS", caps, JSON.stringify(await page.evaluate(lcdText)));
  await page.keyboard.press("Enter", { delay: 100 });
  check("echo: RETURN ends the program", await until(page, () => !window.vexo.running()));
  await page.close();
});

// A HEX file from the disk through the page's form, at the start address typed beside it.
await test("upload", async () => {
  const page = await open("");
  const input = await page.$("#hex-file");
  await input.uploadFile(path.join(root, "examples", "greeting.hex"));
  await page.type("#hex-start", "100");
  await Promise.all([page.waitForNavigation(), page.click("#hex-run")]);
  const text = await until(page, () => window.vexo.lcdText().startsWith("HELLO"));
  check("upload: the chosen file runs", text, JSON.stringify(await page.evaluate(lcdText)));
  await page.close();
});

// What the address gets wrong is said as the window says it.
const badInput = [
  { name: "missing program", query: "?program=/examples/missing.hex&start=100",
    lcd: "CANNOT OPEN /examples/missing.hex", message: "cannot load the program", running: true },
  { name: "malformed program", query: "?program=/broken.hex&start=100",
    lcd: "CANNOT OPEN /broken.hex", message: "cannot load the program", running: true },
  { name: "unknown query parameter", query: "?program=/examples/greeting.hex&start=100&zoomm=2",
    message: 'unknown setting "zoomm"; did you mean "zoom"?', running: false },
  { name: "unusable setting value", query: "?program=/examples/greeting.hex&zoom=lots",
    message: "zoom \"lots\"", running: false },
  { name: "start address not hexadecimal", query: "?program=/examples/greeting.hex&start=zz",
    lcd: "MACHINE LANGUAGE MONITOR", message: 'start address "zz" is not hexadecimal', running: true },
];
for (const c of badInput) {
  await test(c.name, async () => {
    const page = await open(c.query);
    if (c.lcd) {
      // Blanks aside: the message box wraps a long name over its rows.
      const squeezed = c.lcd.replace(/\s/g, "");
      const shown = await until(page, lcd => window.vexo.lcdText().replace(/\s/g, "").includes(lcd), squeezed);
      check(`${c.name}: LCD`, shown, JSON.stringify(await page.evaluate(lcdText)));
    }
    const said = await until(page, m => document.getElementById("messages").textContent.includes(m), c.message);
    check(`${c.name}: said on the page`, said, JSON.stringify(await page.evaluate(pageMessages)));
    check(`${c.name}: running ${c.running}`, (await page.evaluate(running)) === c.running);
    // A run refused at the start-up is said to have stopped.
    if (!c.running) {
      const state = await page.$eval("#state", e => e.textContent);
      check(`${c.name}: the page says it stopped`, state === "stopped", state);
    }
    await page.close();
  });
}

await browser.close();
server.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
